/*
 * Runs a modal dialog that edits one key combination and passes it to the caller's callback on OK.
 * The callback's answer steers the dialog: an empty string closes it, and other text appears in
 * the refusal label while the dialog stays open for another try. Cancel closes it without calling
 * the callback, so the caller hears only of combinations confirmed with OK.
 */
#include "shortcut_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nowstrip {

void ask_shortcut(QWidget* parent, const QKeySequence& current,
                  const std::function<QString(const QKeySequence&)>& take) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(SHORTCUT_DIALOG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* prompt = new QLabel(QStringLiteral("Keys that show and hide the strip:"));
    layout->addWidget(prompt);

    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    auto* keys = new QKeySequenceEdit(current);
    keys->setObjectName(QStringLiteral("keys"));
    prompt->setBuddy(keys);
    row->addWidget(keys);
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("clear"));
    row->addWidget(clear);
    QObject::connect(clear, &QPushButton::clicked, keys, &QKeySequenceEdit::clear);
    // One combination: the platform holds a single one, not a sequence of them.
    QObject::connect(keys, &QKeySequenceEdit::editingFinished, keys, [keys] {
        const QKeySequence typed = keys->keySequence();
        // Ctrl+K followed by Ctrl+S, for example, is cut to Ctrl+K.
        if (typed.count() > 1)
            keys->setKeySequence(QKeySequence(typed[0]));
    });

    auto* refusal = new QLabel();
    refusal->setObjectName(QStringLiteral("refusal"));
    refusal->setWordWrap(true);
    refusal->setStyleSheet(QStringLiteral("color: #c0392b;"));
    refusal->hide();
    layout->addWidget(refusal);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Capturing the locals by reference works because exec() blocks until the dialog closes,
    // before they go out of scope.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const QKeySequence typed = keys->keySequence();
        // Cut to one combination here too, since OK may come before editingFinished; typed[0] is
        // read only when there is one.
        const QString why = take(typed.isEmpty() ? QKeySequence() : QKeySequence(typed[0]));
        if (why.isEmpty()) {
            dialog.accept();
            return;
        }
        refusal->setText(why);
        refusal->show();
        refusal->setAccessibleName(why);
    });
    dialog.exec();
}

} // namespace nowstrip
