#include "family_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace nowstrip {

std::optional<QString> ask_family(QWidget* parent, const QString& current) {
    // Only the family is kept, so only the family is asked: a full font dialog would offer
    // sizes and styles that are then ignored.
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(FAMILY_DIALOG_TITLE));
    auto* label = new QLabel(QStringLiteral("&Font family for the strip:"), &dialog);
    // Every family installed here, each shown in its own face.
    auto* families = new QFontComboBox(&dialog);
    families->setCurrentFont(QFont(current));
    families->setMinimumContentsLength(24);
    label->setBuddy(families);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(families);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (dialog.exec() != QDialog::Accepted || families->currentText().isEmpty())
        return std::nullopt;
    return families->currentText();
}

} // namespace nowstrip
