#include "family_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QVBoxLayout>

namespace nowstrip {

std::optional<QString> ask_family(QWidget* parent, const QString& current) {
    // Only the family is kept, so only the family is asked: a full font dialog would offer
    // sizes and styles that are then ignored.
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(FAMILY_DIALOG_TITLE));
    auto* families = new QFontComboBox(&dialog);
    families->setCurrentFont(QFont(current));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(families);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || families->currentText().isEmpty())
        return std::nullopt;
    return families->currentText();
}

} // namespace nowstrip
