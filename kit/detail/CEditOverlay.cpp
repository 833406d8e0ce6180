/*
 * Connects a native line edit to an owner's callback. textEdited fires for the user's own edits
 * but not for setText, so text set from code does not echo back.
 */
#include "CEditOverlay.h"

#include <QRegularExpressionValidator>

namespace duikit::detail {

CEditOverlay::CEditOverlay(QWidget* host, const QString& text, std::function<void(const QString&)> onEdited)
    : QLineEdit(text, host)
{
    setFrame(false);
    // close() also deletes the overlay, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QLineEdit::textEdited, this,
            [onEdited = std::move(onEdited)](const QString& now) { onEdited(now); });
}

void CEditOverlay::SetNumberOnly(bool numberOnly)
{
    // Typing and pasting alike: a digits-only field never holds anything else.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    setValidator(numberOnly ? new QRegularExpressionValidator(digits, this) : nullptr);
}

}  // namespace duikit::detail
