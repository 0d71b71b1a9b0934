/*
 * Forwards clicks on a row's tick box and delete button as signals carrying the job index, and for
 * a deletion the XML path, held at that moment; ticking from code emits nothing.
 */
#include "CJobStatus.h"

CJobStatus::CJobStatus(QWidget* parent) : QWidget(parent), m_chkSelect(this), m_btnDelete(QStringLiteral("X"), this)
{
    m_chkSelect.setObjectName(QStringLiteral("OXMJobCheck"));
    m_chkSelect.setGeometry(2, 5, 15, 15);
    m_chkSelect.show();
    m_btnDelete.setGeometry(35, 5, 20, 20);
    m_btnDelete.show();
    connect(&m_chkSelect, &QCheckBox::clicked, this, &CJobStatus::checkboxItem);
    connect(&m_btnDelete, &QPushButton::clicked, this, &CJobStatus::delBtnItem);
}

void CJobStatus::checkboxItem() { emit checkItem(m_iJobIndex); }

void CJobStatus::delBtnItem() { emit delItem(m_iJobIndex, m_strXmlFile); }
