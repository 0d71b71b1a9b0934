// The auto-fit plug-in class: forwards to its engine and draws reference lines.

#include "CKVIDAutoFit5.h"

#include "CKVIDAutoFit.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <cstring>

CKVIDAutoFit5::CKVIDAutoFit5(void* hDll) : CKvDllBase5(hDll), m_pAutoFit(new CKVIDAutoFit)
{
    std::memset(&m_IDFaceCoord, 0, sizeof(m_IDFaceCoord));
}

CKVIDAutoFit5::~CKVIDAutoFit5()
{
    delete m_pAutoFit;
}

bool CKVIDAutoFit5::setWorkingFolder(QString strWorkingFolder)
{
    m_strWorkingFolder = strWorkingFolder;
    return true;
}

bool CKVIDAutoFit5::AutoFit(QPixmap* pSrcImage, double dstWidth, double dstHeight, double* offsetX, double* offsetY,
                            float* scaleRatio, tagKV_RefLine* pRefLines, tagKV_Rect* DefaultFace, float fRotateAngle)
{
    return m_pAutoFit->AutoFit(pSrcImage, dstWidth, dstHeight, offsetX, offsetY, scaleRatio, pRefLines, DefaultFace,
                               fRotateAngle) != 0;
}

bool CKVIDAutoFit5::DrawRefLines(QPixmap* pSrcImage, tagKV_RefLine* pRefLines, int RefLineNum)
{
    if (!pSrcImage || pSrcImage->isNull() || !pRefLines || RefLineNum <= 0)
        return true;
    QPainter painter(pSrcImage);
    QPen absolute(Qt::red, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPen other(Qt::blue, 2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    for (int i = 0; i < RefLineNum; ++i) {
        const tagKV_RefLine& l = pRefLines[i];
        painter.setPen(l.bLineType == 2 ? absolute : other);
        painter.drawLine(QPoint(int(l.P1.x), int(l.P1.y)), QPoint(int(l.P2.x), int(l.P2.y)));
    }
    return true;
}

bool CKVIDAutoFit5::SetSPECCondition(tagKV_Condition* CondRel, tagKV_Condition* CondAbs, tagKV_Condition* CondWidth)
{
    return m_pAutoFit->SetSPECCondition(CondRel, CondAbs, CondWidth);
}

int CKVIDAutoFit5::GetRefLineNum()
{
    return m_pAutoFit->GetRefLineNum();
}

int CKVIDAutoFit5::GetRefLines(int DstWidth, int DstHeight, tagKV_RefLine* pRefLines)
{
    return m_pAutoFit->GetRefLines(DstWidth, DstHeight, pRefLines);
}

bool CKVIDAutoFit5::GetIDCoord(tagKV_FaceCoord* FaceCoord)
{
    if (!FaceCoord)
        return false;
    return m_pAutoFit->GetIDCoord(FaceCoord);
}
