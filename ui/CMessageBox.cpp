/*
 * Shows the program's message boxes and returns the user's answer as a MessageAnswer. Each public
 * call builds a Request with the main window's caption and passes it to Ask. Ask hands it to the
 * test answerer when one is set, else to a real QMessageBox. The answerer lives in a
 * function-local static shared by every call until SetAnswerer replaces or empties it. The
 * unsaved-changes kind gets Save, Discard and Cancel; the other kinds get Yes and No, or OK alone.
 */
#include "ui/CMessageBox.h"

#include "engine/text/StringTable.h"
#include "res/DialogTemplate.h"
#include "ui/FocusMarkStyle.h"
#include "ui/SkinLook.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {

CMessageBox::Answerer& TestAnswerer()
{
    static CMessageBox::Answerer answerer;
    return answerer;
}

// Warning and any value outside the listed kinds fall through to the warning icon.
QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Question:
    case MessageKind::UnsavedChanges:
        return QMessageBox::Question;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// The buttons show the keyboard's place as the rest of the program does.
void MarkButtons(QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons())
        MarkFocus(*button);
}

MessageAnswer ShowRealBox(const CMessageBox::Request& request)
{
    // This kind takes its own path: button texts come from the string table, Escape means Cancel,
    // and neither the skin look nor request.details is applied.
    if (request.kind == MessageKind::UnsavedChanges) {
        QMessageBox box(IconOf(request.kind), request.caption, request.text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                        request.owner);
        // Plain text, so markup-like characters in a path or message show as written.
        box.setTextFormat(Qt::PlainText);
        // Alt and the underlined letter answer, as in every other dialog of the desktop.
        for (const auto& [button, id] : {std::pair{QMessageBox::Save, IDS_BUTTON_SAVE},
                                         std::pair{QMessageBox::Discard, IDS_BUTTON_DISCARD},
                                         std::pair{QMessageBox::Cancel, IDS_BUTTON_CANCEL}})
            box.button(button)->setText(QString::fromUtf8(LoadString(id)));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        MarkButtons(box);
        // Any result other than Save or Discard, Escape included, maps to Cancel.
        switch (box.exec()) {
        case QMessageBox::Save:
            return MessageAnswer::Save;
        case QMessageBox::Discard:
            return MessageAnswer::Discard;
        default:
            return MessageAnswer::Cancel;
        }
    }
    const bool yesNo = request.kind == MessageKind::Question;
    QMessageBox box(IconOf(request.kind), request.caption, request.text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, request.owner);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(request.details);
    ApplySkinLook(box);
    MarkButtons(box);
    if (yesNo)
        box.setDefaultButton(QMessageBox::Yes);
    // An OK-only box ignores the result: Ok is the answer however it was closed.
    const int result = box.exec();
    if (!yesNo)
        return MessageAnswer::Ok;
    // Anything but Yes, closing the box included, counts as No.
    return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace

MessageAnswer CMessageBox::Show(QWidget* owner, const QString& text, MessageKind kind)
{
    return Ask({kind, Caption(), text, owner, QString()});
}

MessageAnswer CMessageBox::ShowString(QWidget* owner, int stringId, MessageKind kind)
{
    return Show(owner, QString::fromUtf8(LoadString(stringId)), kind);
}

MessageAnswer CMessageBox::ShowString(QWidget* owner, int stringId, MessageKind kind,
                                      const QString& details)
{
    return Ask({kind, Caption(), QString::fromUtf8(LoadString(stringId)), owner, details});
}

MessageAnswer CMessageBox::Ask(const Request& request)
{
    // Checked on every call, so a test can set or clear the answerer between messages.
    if (TestAnswerer())
        return TestAnswerer()(request);
    return ShowRealBox(request);
}

QString CMessageBox::Caption()
{
    // The main window's title, so that every box says which program asks.
    return QString::fromUtf8(FindDialogTemplate(kDialogMain)->caption).trimmed();
}

void CMessageBox::SetAnswerer(Answerer answerer)
{
    // An empty function makes the test in Ask false, so real boxes show again.
    TestAnswerer() = std::move(answerer);
}
