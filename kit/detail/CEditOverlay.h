#pragma once

#include <QLineEdit>

#include <functional>

namespace duikit::detail {

// The native line edit laid over an edit control while it has the focus, for
// input methods, selection and the clipboard.
class CEditOverlay : public QLineEdit {
public:
    CEditOverlay(QWidget* host, const QString& text, std::function<void(const QString&)> onEdited);
    void SetNumberOnly(bool numberOnly);
};

}  // namespace duikit::detail
