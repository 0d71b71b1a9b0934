// IDCreatorHost: loads the ID-photo layout creator from the program folder,
// fills its record and calls ShowDlg. With steps it drives the dialog once
// it is up (through the prompt layer) and answers its boxes; it prints one
// JSON line with the result, the record and the text of every box shown.
// Driven, it also records the message boxes of the framework, the scene and
// the other plug-ins (the message sink) instead of showing them, so that a
// box nobody can answer never stops it; they are listed with the others.
//
//   IDCreatorHost [--record field=value]... [steps]... [--widgets] [--hold]
//   IDCreatorHost --dump FILE      (an ID layout file as the station reads it)
//   IDCreatorHost --render FILE OUT.png [PICTURE]   (its page as the station
//                                  renders it; each group's window filled
//                                  with PICTURE, covering it, if given)
//   steps: --set Object=text  --index Object=n  --value Object=n
//          --check Object=0|1  --click Object  --focus-out Object
//          --answer Yes|No|Ok|Hold   (answers for the next boxes, in order)
//
// Without steps the dialog runs for a person, who answers its boxes; they
// are listed all the same.

#include "CKVIDCtr5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "MessageSink.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// One command-line action. The kind is the option without its dashes, and RunStep picks the widget
// type from it. A click or focus-out leaves the value empty; an answer given after the first step
// also travels as a Step, with an empty object and the answer in the value, so that it keeps its
// place in the order.
struct Step
{
    QString strKind;
    QString strObject;
    QString strValue;
};

// Finds the field by its exact, case-sensitive name, first among the byte fields and then among
// the text fields, and writes through the member pointer kept beside the name. Returns false and
// leaves the record untouched when neither table knows the name; main then ends with exit code 2.
bool SetRecordField(tagN480_IDCreator& r, const QString& strField, const QString& strValue)
{
    struct ByteField { const char* pszName; unsigned char tagN480_IDCreator::*p; };
    static const ByteField kBytes[] = {
        {"bLanguage", &tagN480_IDCreator::bLanguage},       {"boUsePrintArea", &tagN480_IDCreator::boUsePrintArea},
        {"bOrientation", &tagN480_IDCreator::bOrientation}, {"bReserved1", &tagN480_IDCreator::bReserved1},
        {"bLayoutType", &tagN480_IDCreator::bLayoutType},   {"bOpenMode", &tagN480_IDCreator::bOpenMode},
        {"bReserved2", &tagN480_IDCreator::bReserved2},     {"bReserved3", &tagN480_IDCreator::bReserved3},
        {"bPrinterType", &tagN480_IDCreator::bPrinterType}, {"bPaperSize", &tagN480_IDCreator::bPaperSize},
        {"bUnit", &tagN480_IDCreator::bUnit}};
    for (const ByteField& f : kBytes)
        if (strField == QLatin1String(f.pszName)) {
            // Text that is no unsigned number, such as an empty value, gives 0. The cast keeps the
            // low eight bits: 2 stays 2, while 300 becomes 44.
            r.*f.p = static_cast<unsigned char>(strValue.toUInt());
            return true;
        }
    struct TextField { const char* pszName; QString tagN480_IDCreator::*p; };
    static const TextField kTexts[] = {
        {"strWorkingFolder", &tagN480_IDCreator::strWorkingFolder}, {"strFolder", &tagN480_IDCreator::strFolder},
        {"strIDFile", &tagN480_IDCreator::strIDFile},               {"strFileName", &tagN480_IDCreator::strFileName},
        {"strSizeMM", &tagN480_IDCreator::strSizeMM},               {"strSizeInch", &tagN480_IDCreator::strSizeInch},
        {"strGroupLayout", &tagN480_IDCreator::strGroupLayout},     {"strID1Width", &tagN480_IDCreator::strID1Width},
        {"strID1Height", &tagN480_IDCreator::strID1Height},         {"strID2Width", &tagN480_IDCreator::strID2Width},
        {"strID2Height", &tagN480_IDCreator::strID2Height}};
    for (const TextField& f : kTexts)
        if (strField == QLatin1String(f.pszName)) {
            r.*f.p = strValue;
            return true;
        }
    return false;
}

// Runs after ShowDlg has returned, so it shows what the creator left in the record, not just what
// --record put there. The bReserved fields can be set with --record but are not written here.
QJsonObject RecordJson(const tagN480_IDCreator& r)
{
    QJsonObject o;
    o["bLanguage"] = r.bLanguage;
    o["boUsePrintArea"] = r.boUsePrintArea;
    o["bOrientation"] = r.bOrientation;
    o["bLayoutType"] = r.bLayoutType;
    o["bOpenMode"] = r.bOpenMode;
    o["bPrinterType"] = r.bPrinterType;
    o["bPaperSize"] = r.bPaperSize;
    o["bUnit"] = r.bUnit;
    o["strWorkingFolder"] = r.strWorkingFolder;
    o["strFolder"] = r.strFolder;
    o["strIDFile"] = r.strIDFile;
    o["strFileName"] = r.strFileName;
    o["strSizeMM"] = r.strSizeMM;
    o["strSizeInch"] = r.strSizeInch;
    o["strGroupLayout"] = r.strGroupLayout;
    o["strID1Width"] = r.strID1Width;
    o["strID1Height"] = r.strID1Height;
    o["strID2Width"] = r.strID2Width;
    o["strID2Height"] = r.strID2Height;
    return o;
}

// Snapshot of the dialog's named widgets, keyed by object name. Two widgets with the same name
// share a key, and the one found later replaces the earlier one.
QJsonObject WidgetsJson(QDialog* pDialog)
{
    QJsonObject all;
    for (QWidget* w : pDialog->findChildren<QWidget*>()) {
        // Unnamed widgets could not be addressed by a step, and names starting with qt_ are Qt's
        // own inner parts, such as the line edit inside a spin box.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QJsonObject o;
        o["class"] = QString::fromLatin1(w->metaObject()->className());
        o["enabled"] = w->isEnabled();
        o["visible"] = w->isVisible();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            o["text"] = e->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            o["text"] = b->text();
            o["checked"] = b->isChecked();
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            o["index"] = c->currentIndex();
            QJsonArray items;
            for (int i = 0; i < c->count(); ++i)
                items.append(c->itemText(i));
            o["items"] = items;
        }
        if (auto* s = qobject_cast<QSlider*>(w))
            o["value"] = s->value();
        // The label is recognised by class name and read through its text property, which needs no
        // QLabel header here.
        if (auto* l = w->inherits("QLabel") ? w : nullptr)
            o["text"] = l->property("text").toString();
        all[w->objectName()] = o;
    }
    return all;
}

void Fail(const QString& strWhy)
{
    std::fprintf(stderr, "IDCreatorHost: %s\n", qPrintable(strWhy));
}

// Applies one step to the widget with that object name. False means that it had no effect: the
// widget is not there, is of another type than the step needs, or the kind is unknown. The caller
// reports the step and goes on with the next one. True means only that the call was made.
bool RunStep(QDialog* pDialog, const Step& s)
{
    QWidget* w = pDialog->findChild<QWidget*>(s.strObject);
    if (!w) {
        Fail("no widget " + s.strObject);
        return false;
    }
    if (s.strKind == "set") {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e)
            return false;
        // The field takes the focus before its text changes, so that a later focus-out step really
        // leaves it. setText emits textChanged but not textEdited, and editingFinished waits until
        // the focus goes.
        e->setFocus(Qt::OtherFocusReason);
        e->setText(s.strValue);
    } else if (s.strKind == "index") {
        auto* c = qobject_cast<QComboBox*>(w);
        if (!c)
            return false;
        // A value that is no number becomes 0 and picks the first entry. currentIndexChanged is
        // emitted only if the index differs from the present one, and activated not at all.
        c->setCurrentIndex(s.strValue.toInt());
    } else if (s.strKind == "value") {
        auto* sl = qobject_cast<QSlider*>(w);
        if (!sl)
            return false;
        sl->setValue(s.strValue.toInt());
    } else if (s.strKind == "check") {
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (!b)
            return false;
        // A click is used rather than setChecked so that the clicked signal fires as it does for a
        // person. A button already in the wanted state is left alone: Object=1 on a checked box
        // does nothing, on an unchecked one it clicks once.
        if (b->isChecked() != (s.strValue.toInt() != 0))
            b->click();
    } else if (s.strKind == "click") {
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (!b)
            return false;
        // click() runs the connected slots before it returns, so a box opened by such a slot is
        // answered while this step is still under way. On a disabled button click() does nothing,
        // and the step still counts as applied.
        b->click();
    } else if (s.strKind == "focus-out") {
        // The focus moves on to another widget of the dialog, as Tab does.
        w->setFocus(Qt::OtherFocusReason);
        QWidget* pNext = w->nextInFocusChain();
        // The focus chain is a ring, so the walk ends at the latest when it is back at w. Disabled
        // and hidden widgets and those that take no focus are passed over; if no other is left, w
        // merely loses its focus.
        while (pNext && pNext != w && !(pNext->isEnabled() && pNext->isVisible() && pNext->focusPolicy() != Qt::NoFocus))
            pNext = pNext->nextInFocusChain();
        if (pNext && pNext != w)
            pNext->setFocus(Qt::TabFocusReason);
        else
            w->clearFocus();
    } else {
        return false;
    }
    return true;
}

double ToPixels(double dLength, unsigned char bUnit, float fResolution)
{
    if (bUnit == 1)
        return dLength * fResolution;
    if (bUnit == 2)
        return dLength / 2.54 * fResolution;
    return dLength;
}

// Gives a scene's size both as stored and in pixels. Width and height each carry their own unit,
// so each is converted with its own code. Dump uses it for the main scene as well as for the
// nested ones.
QJsonObject MontageJson(CKvMonScene5* pScene)
{
    double w = 0, h = 0;
    unsigned char bw = 0, bh = 0, bResUnit = 0;
    float fRes = 0;
    pScene->GetMontWidthHeight(&w, &h, &bw, &bh);
    pScene->GetMontResoultion(&fRes, &bResUnit);
    QJsonObject o;
    o["width"] = w;
    o["height"] = h;
    o["widthUnit"] = bw;
    o["heightUnit"] = bh;
    o["pixelWidth"] = ToPixels(w, bw, fRes);
    o["pixelHeight"] = ToPixels(h, bh, fRes);
    o["resolution"] = fRes;
    o["resolutionUnit"] = bResUnit;
    return o;
}

// The file's page as the station renders it, written as a PNG; with a
// picture, every group's window is filled with it first (covering the
// window, centred, no fit).
int Render(const QString& strFile, const QString& strOut, const QString& strPicture)
{
    CKVTool5 tool;
    // The scene belongs to the tool that created it: from here on each way out of the function
    // hands it back through ReleaseRZ7Class first.
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKvMonScene5.dll"));
    if (!pScene) {
        Fail("the scene plug-in could not be loaded");
        return 1;
    }
    const int iLoad = pScene->LoadFile(strFile, 0);
    QSize size;
    bool boSaved = false;
    if (iLoad == 1 && !strPicture.isEmpty()) {
        const QImage picture(strPicture);
        // An unreadable picture makes the loop end before its first pass; it is reported below,
        // once, after the scene has been released. A sub-scene that cannot be fetched is skipped
        // and the others are still filled.
        for (int i = 0; !picture.isNull() && i < pScene->GetSubSceneNo(); ++i) {
            CKvMonScene5* pSub = nullptr;
            if (pScene->GetSubScene(i, &pSub) != 1 || !pSub)
                continue;
            // The call takes a pointer to a changeable image, so each group gets its own copy and
            // the picture read from disk stays the same for the next group. QImage shares its
            // pixels until one side writes, so the copy costs little.
            QImage image = picture;
            pSub->CreateImageFromQImage(nullptr, &image, KV_FIT_COVER, 0, 1, 0.0f, 0x3f, QString(), 0);
        }
        if (picture.isNull()) {
            tool.ReleaseRZ7Class(&pScene);
            Fail("the picture " + strPicture + " could not be read");
            return 1;
        }
    }
    if (iLoad == 1) {
        const QImage page = pScene->GetMonImage();
        // The size is kept outside the block because the page image is gone by the time the JSON
        // line is written.
        size = page.size();
        boSaved = !page.isNull() && page.save(strOut, "PNG");
    }
    tool.ReleaseRZ7Class(&pScene);
    // boSaved stays false in three cases: the file did not load, the page came out empty, or the
    // PNG could not be written. iLoad tells the first from the other two in the message.
    if (!boSaved) {
        Fail(iLoad == 1 ? "the picture could not be written" : "the file could not be read");
        return 1;
    }
    const QJsonObject out{{"load", iLoad}, {"width", size.width()}, {"height", size.height()}, {"png", strOut}};
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// The file as the station reads it: one JSON object.
int Dump(const QString& strFile)
{
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKvMonScene5.dll"));
    if (!pScene) {
        Fail("the scene plug-in could not be loaded");
        return 1;
    }
    QJsonObject out;
    const int iLoad = pScene->LoadFile(strFile, 0);
    // The load code goes in before it is tested, so a file that cannot be read still gives a JSON
    // line, holding only this key, along with exit code 1.
    out["load"] = iLoad;
    if (iLoad == 1) {
        out["main"] = MontageJson(pScene);
        unsigned char b = 0;
        pScene->GetPrinterType(&b);
        out["printerType"] = b;
        pScene->GetPaperSize(&b);
        out["paperSize"] = b;
        bool boCut = false;
        pScene->GetCuttingLine(&boCut);
        out["cuttingLine"] = boCut;
        unsigned char bType = 0, bUnit = 0;
        float fPos = 0;
        // The splitLine key appears only when the call returns 1, so a reader of the JSON must
        // allow for its absence.
        if (pScene->GetReferenceLineInfo(0, &bType, &bUnit, &fPos) == 1)
            out["splitLine"] = QJsonObject{{"type", bType}, {"unit", bUnit}, {"position", fPos}};
        float fInterval = 0;
        pScene->GetIdInterval(&bUnit, &fInterval);
        out["interval"] = QJsonObject{{"unit", bUnit}, {"value", fInterval}};
        QJsonArray layers;
        tagKV_LAYER_INFO* pInfo = nullptr;
        QList<int> seen;
        if (pScene->GetLayersInfo(0, &pInfo) >= 0) {
            // The list runs from the top layer down: walk it from the bottom,
            // the order the layers were added in.
            QList<tagKV_LAYER_INFO*> bottomUp;
            for (tagKV_LAYER_INFO* p = pInfo; p; p = p->pNextKV_LAYER_INFO)
                bottomUp.prepend(p);
            for (tagKV_LAYER_INFO* p : bottomUp) {
                if (p->bDocType != KV_DOC_SUBSCENE)
                    continue;
                CKvMonScene5* pSub = nullptr;
                // Starts at -1 so that a layer for which the call sets no index does not pass for
                // group 0.
                short sIndex = -1;
                pScene->GetSubScene(p->pLayer, &pSub, &sIndex);
                double cx = 0, cy = 0, w = 0, h = 0;
                float fAngle = 0;
                pScene->GetLayerPosInfo(p->pLayer, &cx, &cy, &w, &h, &fAngle);
                // Several layers can show the same sub-scene. Only the lowest one is marked first:
                // indexes 0, 0, 1 from the bottom up give true, false, true.
                const bool boFirst = !seen.contains(sIndex);
                seen << sIndex;
                // The position call gives the centre, the JSON the top left corner: a centre of 5
                // with a width of 4 gives a left of 3. The angle is fetched but not written, and
                // does not enter into these figures.
                layers.append(QJsonObject{{"index", sIndex}, {"first", boFirst}, {"left", cx - w / 2},
                                          {"top", cy - h / 2}, {"width", w}, {"height", h}});
            }
            // Has to come after the walk: bottomUp holds pointers into this list, not copies of
            // its entries.
            pScene->ReleaseLayersInfo(pInfo);
        }
        out["subScenes"] = layers;
        QJsonArray nested;
        for (int i = 0; i < pScene->GetSubSceneNo(); ++i) {
            CKvMonScene5* pSub = nullptr;
            if (pScene->GetSubScene(i, &pSub) != 1 || !pSub)
                continue;
            QJsonObject o;
            o["index"] = i;
            o["montage"] = MontageJson(pSub);
            float fBorder = 0;
            unsigned char bBorderUnit = 0, bId = 0;
            pSub->GetWhiteBorder(&fBorder, &bBorderUnit);
            pSub->GetSceneID(&bId);
            o["whiteBorder"] = fBorder;
            o["whiteBorderUnit"] = bBorderUnit;
            o["sceneId"] = bId;
            QJsonArray conditions;
            for (unsigned char c = 0; c < pSub->GetReferenceConditionNo(); ++c) {
                unsigned char t = 0, bCond = 0, bCondUnit = 0, bPriority = 0;
                float fMax = 0, fMin = 0;
                pSub->GetReferenceConditionInfo(c, &t, &bCond, &bCondUnit, &bPriority, &fMax, &fMin);
                unsigned char bPixCond = 0;
                int32_t lMin = 0, lMax = 0;
                // The same condition is asked for again by its type, t, which the call above has
                // just filled in, this time for the limits in pixels. If this call does not return
                // 1, both limits are written as -1 in place of the zeros they started with.
                const int iPixels = pSub->GetReferenceCondition(t, &bPixCond, &lMin, &lMax);
                conditions.append(QJsonObject{{"type", t},
                                              {"kind", bCond},
                                              {"unit", bCondUnit},
                                              {"priority", bPriority},
                                              {"maximum", fMax},
                                              {"minimum", fMin},
                                              {"pixelMaximum", iPixels == 1 ? double(lMax) : -1.0},
                                              {"pixelMinimum", iPixels == 1 ? double(lMin) : -1.0}});
            }
            o["conditions"] = conditions;
            nested.append(o);
        }
        out["nestedScenes"] = nested;
    }
    tool.ReleaseRZ7Class(&pScene);
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return iLoad == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The braces set the byte fields to zero and leave the strings empty; the lines below and then
    // --record change single fields, so the command line wins over these defaults.
    tagN480_IDCreator record{};
    record.bLanguage = 1;
    record.bPrinterType = 1;
    record.bPaperSize = 1;
    QList<Step> steps;
    QStringList answers;
    bool boWidgets = false, boHold = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Moves i on to the option's value, so the loop does not take the value for an option of
        // its own. At the end of the command line it returns an empty string and leaves i alone.
        auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        // Cuts at the first equals sign only, so a value may contain more of them: strFolder=a=b
        // gives strFolder and a=b. Without any sign the whole text is the name and the value is
        // empty.
        auto split = [](const QString& s, QString* pLeft, QString* pRight) {
            const int eq = s.indexOf('=');
            *pLeft = eq < 0 ? s : s.left(eq);
            *pRight = eq < 0 ? QString() : s.mid(eq + 1);
        };
        QString left, right;
        if (a == "--record") {
            split(next(), &left, &right);
            if (!SetRecordField(record, left, right)) {
                Fail("unknown record field " + left);
                return 2;
            }
        } else if (a == "--set" || a == "--index" || a == "--value" || a == "--check") {
            split(next(), &left, &right);
            // mid(2) drops the two dashes, and what remains must be a kind that RunStep knows:
            // --index becomes index.
            steps.append({a.mid(2), left, right});
        } else if (a == "--click" || a == "--focus-out") {
            steps.append({a.mid(2), next(), QString()});
        } else if (a == "--answer") {
            // Answers before any step are for the boxes of the set-up.
            const QString v = next();
            if (steps.isEmpty())
                answers.append(v);
            else
                steps.append({"answer", QString(), v});
        } else if (a == "--dump") {
            // Dump and Render end the program here. Arguments after theirs are not looked at, and
            // the record and steps gathered before them are not used.
            return Dump(next());
        } else if (a == "--render") {
            const QString strFile = next();
            const QString strOut = next();
            // The picture is optional: the next argument is taken for it unless there is none or
            // it starts with two dashes.
            const QString strPicture = i + 1 < args.size() && !args[i + 1].startsWith("--") ? next() : QString();
            return Render(strFile, strOut, strPicture);
        } else if (a == "--widgets") {
            boWidgets = true;
        } else if (a == "--hold") {
            boHold = true;
        } else {
            Fail("unknown option " + a);
            return 2;
        }
    }

    QJsonArray boxes;
    QMutex boxesLock; // the sink's messages may come from any thread
    auto addBox = [&](const QString& strText) {
        QMutexLocker locker(&boxesLock);
        boxes.append(strText);
    };
    QJsonObject widgets;
    // --widgets or --hold alone also counts as driven, so the boxes are then answered by the
    // script even though there are no steps.
    const bool boDriven = !steps.isEmpty() || boWidgets || boHold;
    if (boDriven) {
        // A sink message box has only its OK: recording it answers it.
        tessel::SetMessageRecorder(
            [&](tessel::MessageKind, const QString&, const QString& strText) { addBox(strText); });
        // Called for the creator's dialog and for each message box that comes through the prompt
        // layer, also for a box raised in the middle of a step. The lambdas hold references to
        // locals of main, which is why both hooks are cleared after ShowDlg.
        tessel::SetPromptScript([&](QDialog* pDialog) {
            if (auto* box = qobject_cast<QMessageBox*>(pDialog)) {
                addBox(box->text());
                // Each box uses up one answer from the front of the queue, whether or not the box
                // has that button.
                const QString a = answers.isEmpty() ? QString() : answers.takeFirst();
                // Leaves the box open for a person: the inner event loop keeps the program
                // responsive until the box is finished by hand.
                if (a == "Hold") {
                    QEventLoop loop;
                    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
                    loop.exec();
                    return;
                }
                QAbstractButton* b = nullptr;
                if (a == "Yes")
                    b = box->button(QMessageBox::Yes);
                else if (a == "No")
                    b = box->button(QMessageBox::No);
                else if (a == "Ok")
                    b = box->button(QMessageBox::Ok);
                // Reached when no answer is left, the word is unknown or the box lacks that
                // button, for instance Yes on a box with only OK. The default button is taken
                // then, or OK if there is no default.
                if (!b)
                    b = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                             : box->button(QMessageBox::Ok);
                if (b)
                    b->click();
                return;
            }
            // The dialog itself: apply the steps in order.
            pDialog->activateWindow();
            // Qt delivers focus events only within the active window; without this, set and
            // focus-out steps would not make the fields react.
            QApplication::setActiveWindow(pDialog);
            for (const Step& s : steps) {
                if (s.strKind == "answer") {
                    // The answer is queued only when its turn comes. With --click A --answer No
                    // --click B, a box raised by A does not see the No; it is there for the first
                    // box raised by B.
                    answers.append(s.strValue);
                    continue;
                }
                if (!RunStep(pDialog, s))
                    Fail("step " + s.strKind + " " + s.strObject + " not applied");
                // A step may have closed the dialog; the steps after it have nothing left to act
                // on and are dropped.
                if (!pDialog->isVisible())
                    break;
            }
            // A save closes the dialog 100 ms later: wait for that, bounded.
            const bool boSaved = std::any_of(steps.begin(), steps.end(), [](const Step& s) {
                return s.strKind == "click" && s.strObject == "SaveBttn";
            });
            QElapsedTimer waited;
            waited.start();
            while (boSaved && pDialog->isVisible() && waited.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            // Read before --hold hands the dialog over, so what a person changes afterwards is not
            // in the list. If the steps closed the dialog, widgets stays an empty object.
            if (boWidgets && pDialog->isVisible())
                widgets = WidgetsJson(pDialog);
            if (boHold && pDialog->isVisible()) {
                QEventLoop loop;
                QObject::connect(pDialog, &QDialog::finished, &loop, &QEventLoop::quit);
                loop.exec();
            }
        });
    } else {
        // A person answers every box; each is still listed, as it is shown.
        tessel::SetMessageRecorder([&](tessel::MessageKind kind, const QString& strTitle, const QString& strText) {
            addBox(strText);
            // Shown once the sink's lock is let go, in the GUI thread.
            QMetaObject::invokeMethod(
                qApp,
                [kind, strTitle, strText] {
                    QMessageBox box(kind == tessel::MessageKind::Critical  ? QMessageBox::Critical
                                    : kind == tessel::MessageKind::Warning ? QMessageBox::Warning
                                                                           : QMessageBox::Information,
                                    strTitle, strText, QMessageBox::Ok);
                    box.exec();
                },
                Qt::QueuedConnection);
        });
        tessel::SetPromptScript([&](QDialog* pDialog) {
            // The text is listed before exec, which blocks until the box is closed, so the list
            // keeps the order in which the boxes appeared.
            if (auto* box = qobject_cast<QMessageBox*>(pDialog))
                addBox(box->text());
            pDialog->exec();
        });
    }

    CKVTool5 tool;
    CKVIDCtr5* pCreator =
        static_cast<CKVIDCtr5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKVIDCtr5.dll"));
    if (!pCreator) {
        tessel::SetMessageRecorder(tessel::MessageRecorder());
        Fail("the ID layout creator could not be loaded");
        return 1;
    }
    const bool boResult = pCreator->ShowDlg(&record);
    // The creator is released while the hooks are still in place, so a message it gives on its way
    // out is recorded too.
    tool.ReleaseRZ7Class(&pCreator);
    tessel::SetPromptScript(tessel::PromptScript());
    tessel::SetMessageRecorder(tessel::MessageRecorder());

    QJsonObject out;
    out["result"] = boResult;
    out["record"] = RecordJson(record);
    {
        QMutexLocker locker(&boxesLock);
        out["boxes"] = boxes;
    }
    if (boWidgets)
        out["widgets"] = widgets;
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    // Exit code 0 means that the dialog was run, not that it was accepted: what ShowDlg returned
    // is in the result key.
    return 0;
}
