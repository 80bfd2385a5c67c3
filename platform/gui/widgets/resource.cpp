#include "platform/gui/widgets/resource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/take_place.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"

namespace gui {

namespace {

// A flat button draws no frame, so the window system marks its keyboard focus with a dotted
// rectangle inside it; Qt's styles draw that mark only on the frame, which a flat button lacks.
class FlatButton : public QPushButton {
  public:
    FlatButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
        // A flat button shows the window's own background, often a tinted one; Qt's pale
        // disabled text vanishes on it, where the window system writes it in its grey.
        QPalette p = palette();
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(109, 109, 109));
        setPalette(p);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
};

QWidget* createControl(const ControlResource& c, QWidget* parent) {
    const QString caption = toQt(c.caption);
    switch (c.kind) {
        case ControlKind::PushButton: {
            auto* button = (c.style & kFlat) ? new FlatButton(caption, parent)
                                             : new QPushButton(caption, parent);
            button->setFlat(c.style & kFlat);
            button->setDefault(c.style & kDefault);
            return button;
        }
        case ControlKind::FixedText: {
            auto* label = new QLabel(caption, parent);
            Qt::Alignment align = Qt::AlignVCenter;
            align |= (c.style & kCentred) ? Qt::AlignHCenter
                     : (c.style & kRight) ? Qt::AlignRight
                                          : Qt::AlignLeft;
            label->setAlignment(align);
            if (c.style & (kStaticEdge | kClientEdge)) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                label->setLineWidth((c.style & kClientEdge) ? 2 : 1);
            }
            return label;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(caption, parent);
            if (c.style & (kStaticEdge | kClientEdge)) edit->setFrame(true);
            if (c.style & kUpperCase) makeUpperCase(edit);
            if (c.style & kPassword) edit->setEchoMode(QLineEdit::Password);
            return edit;
        }
        case ControlKind::CheckBox:
            return new QCheckBox(caption, parent);
        case ControlKind::RadioButton:
            return new QRadioButton(caption, parent);
        case ControlKind::GroupBox: {
            // A box too low for any content is the window system's separator line.
            if (c.caption.empty() && c.height < 10) {
                auto* line = new QFrame(parent);
                line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
                return line;
            }
            return new QGroupBox(caption, parent);
        }
        case ControlKind::ComboBox:
            return new QComboBox(parent);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setTextVisible(false);
            return bar;
        }
        case ControlKind::Custom: {
            auto* frame = new QFrame(parent);
            if (c.style & kBorder) frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            return frame;
        }
        case ControlKind::PictureButton: {
            auto* button = new QPushButton(caption, parent);
            button->setFlat(true);
            return button;
        }
        case ControlKind::ListView: {
            auto* list = new QTreeWidget(parent);
            list->setRootIsDecorated(false);
            list->setUniformRowHeights(true);
            return list;
        }
    }
    return new QWidget(parent);
}

}  // namespace

void applyColours(QWidget* widget, std::optional<ColorRef> text, std::optional<ColorRef> back) {
    if (!text && !back) return;
    QPalette palette = widget->palette();
    if (text) {
        palette.setColor(QPalette::WindowText, toQColor(*text));
        palette.setColor(QPalette::ButtonText, toQColor(*text));
        palette.setColor(QPalette::Text, toQColor(*text));
    }
    if (back) {
        palette.setColor(QPalette::Window, toQColor(*back));
        palette.setColor(QPalette::Button, toQColor(*back));
        // A drop-down list and an edit paint their field in the base colour.
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget))
            palette.setColor(QPalette::Base, toQColor(*back));
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

void makeUpperCase(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        const QString up = t.toUpper();
        if (up == t) return;
        const int caret = edit->cursorPosition();
        edit->setText(up);
        edit->setCursorPosition(caret);
    });
}

std::map<std::string, QWidget*> buildDialog(QWidget* window, const DialogResource& resource) {
    const QFont dialogFont = makeFont(resource.font);
    const BaseUnits units = baseUnits(dialogFont);
    window->setObjectName(toQt(rt::upper(resource.name)));
    window->setWindowTitle(toQt(resource.caption));
    window->setFont(dialogFont);
    const QRect frame =
        dialogUnitsToPixels(resource.x, resource.y, resource.width, resource.height, units);
    window->setFixedSize(frame.size());
    applyColours(window, std::nullopt, resource.backColor);

    std::map<std::string, QWidget*> controls;
    for (const ControlResource& c : resource.controls) {
        QWidget* control = createControl(c, window);
        const std::string name = rt::upper(c.name);
        control->setObjectName(toQt(name));
        control->setGeometry(dialogUnitsToPixels(c.x, c.y, c.width, c.height, units));
        control->setFont(c.font ? makeFont(*c.font) : dialogFont);
        // A drop-down list's height counts its open list: closed, it is one line high.
        if (c.kind == ControlKind::ComboBox)
            control->resize(control->width(), control->sizeHint().height());
        control->setFocusPolicy((c.style & kTabStop) ? Qt::StrongFocus : control->focusPolicy());
        applyColours(control, c.textColor, c.backColor);
        // A group box only frames the controls it surrounds, which resources often list
        // before it: it stays beneath them, and a click on its area reaches what lies there.
        if (c.kind == ControlKind::GroupBox) {
            control->lower();
            control->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        controls[name] = control;
    }
    return controls;
}

void takePlace(QWidget* placeholder, QWidget* replacement) {
    QWidget* parent = placeholder->parentWidget();
    const bool hidden =
        placeholder->isHidden() && placeholder->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (replacement->parentWidget() != parent) replacement->setParent(parent);
    replacement->setGeometry(placeholder->geometry());
    replacement->setFont(placeholder->font());
    replacement->setObjectName(placeholder->objectName());
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(placeholder, replacement);
    // Qt leaves the tab order of a widget that takes no focus alone, and a placeholder frame
    // takes none; both take it for the moment of the move.
    const Qt::FocusPolicy ownPolicy = replacement->focusPolicy();
    if (placeholder->focusPolicy() == Qt::NoFocus) placeholder->setFocusPolicy(Qt::TabFocus);
    if (ownPolicy == Qt::NoFocus) replacement->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(placeholder, replacement);
    replacement->setFocusPolicy(ownPolicy);
    delete placeholder;
    replacement->setVisible(!hidden);
}

}  // namespace gui
