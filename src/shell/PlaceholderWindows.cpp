/*
 * Two windows that show one label each in place of real work. The editor's text is built from its
 * caption and type code and is rebuilt when the window title changes; the analysis window's text
 * is set once, in its constructor.
 */
#include "shell/PlaceholderWindows.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PlaceholderEditor::PlaceholderEditor(const QString& typeCode, QWidget* parent)
    : EditorWindow(parent), typeCode_(typeCode), label_(new QLabel(this))
{
    // The object name is the type code behind a fixed prefix: "LFQ" gives "frmLFQ".
    setObjectName(QStringLiteral("frm") + typeCode);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addStretch();
    resize(480, 200);
    updateText();
}

QString PlaceholderEditor::message() const
{
    return label_->text();
}

void PlaceholderEditor::changeEvent(QEvent* event)
{
    // The label quotes the caption, so it is refreshed here before the base class handles the
    // event.
    if (event->type() == QEvent::WindowTitleChange)
        updateText();
    EditorWindow::changeEvent(event);
}

void PlaceholderEditor::updateText()
{
    label_->setText(QStringLiteral("File: %1\n\nThe editor of %2 files is not built yet: this file cannot be edited "
                                   "here.")
                        .arg(Caption(), typeCode_));
}

PlaceholderAnalysisWindow::PlaceholderAnalysisWindow(const QString& windowName, const QString& title, QWidget* parent)
    : QWidget(parent), label_(new QLabel(this))
{
    // windowName() reads this object name back, so renaming the object changes the window's
    // identity.
    setObjectName(windowName);
    setWindowTitle(title);
    label_->setWordWrap(true);
    label_->setText(QStringLiteral("%1 is not built yet.").arg(title));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addStretch();
    resize(420, 160);
}

QString PlaceholderAnalysisWindow::message() const
{
    return label_->text();
}
