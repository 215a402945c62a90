#include "window/widgets/settings_form.h"

namespace wolan::settingsform {

QDialog* open(QPointer<QDialog>& form, QWidget* parent, const QString& name, const QString& title, QSize size)
{
    if (form) {
        form->raise();
        form->activateWindow();
        return nullptr;
    }
    auto* made = new QDialog(parent);
    form = made;
    made->setObjectName(name);
    made->setWindowTitle(title);
    made->setAttribute(Qt::WA_DeleteOnClose);
    made->resize(size);
    return made;
}

QLabel* label(QDialog* form, const QString& text, const QString& name, int x, int row, int width)
{
    auto* caption = onRow<QLabel>(form, name, x, row, width, text);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return caption;
}

} // namespace wolan::settingsform
