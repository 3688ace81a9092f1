#include "graph/text_report_dialog.h"
#include "platform/screen_fit.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bypass {

namespace {

// The desktop's fixed-pitch face; where the desktop names none (or a
// proportional one), whatever face the font system matches to "monospace".
QFont fixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    return font;
}

} // namespace

TextReportDialog::TextReportDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent) {
    // Its whole frame on the screen, whatever the scale.
    keepOnScreenWhenShown(*this);
    setObjectName(QStringLiteral("textReport"));
    setWindowTitle(title);

    textBox_ = new QPlainTextEdit(this);
    textBox_->setObjectName(QStringLiteral("reportText"));
    textBox_->setReadOnly(true);
    // Lines are kept as written, so that their columns stay in line.
    textBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textBox_->setFont(fixedPitchFont());
    textBox_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setAutoDefault(false);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(copy, &QPushButton::clicked, this, &TextReportDialog::copyText);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textBox_);
    layout->addWidget(buttons);

    // Room for about 90 columns and 30 lines of the face.
    const QFontMetrics metrics(textBox_->font());
    resize(metrics.horizontalAdvance(QLatin1Char('0')) * 90, metrics.lineSpacing() * 30);
    setText(text);
}

void TextReportDialog::setText(const QString& text) {
    textBox_->setPlainText(text);
}

QString TextReportDialog::text() const {
    return textBox_->toPlainText();
}

void TextReportDialog::copyText() {
    QGuiApplication::clipboard()->setText(text());
}

TextReportDialog* TextReportDialog::showText(const QString& title, const QString& text,
                                             QWidget* parent) {
    auto* dialog = new TextReportDialog(title, text, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

} // namespace bypass
