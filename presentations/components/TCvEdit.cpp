/*
 * Keeps a number edit within its rules by putting typed, pasted, cut and deleted text through
 * AcceptText before the text changes. Typed keys become a candidate in m_rules, which take carries
 * out; insertText does the same for pasted text. TextToValue notes in m_valueMissing and
 * m_textValid what the last text read was like. With Digits at -1 the checks are off and the base
 * edit does the work. The rest looks after colours, width and the position relative to the owner
 * form.
 */
#include "presentations/components/TCvEdit.h"

#include "core/widgets/StandardWidgets.h"
#include "platform/colour/ColorRef.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

TCvEdit::TCvEdit(QWidget *owner) : QLineEdit(owner)
{
    // Only a top-level owner counts as the form; with another owner, or none, SetBounds uses its
    // arguments as given.
    if (owner && owner->isWindow()) {
        m_ownerForm = owner;
        owner->installEventFilter(this);
    }
    // Dropped text would pass by the number rules.
    setAcceptDrops(false);
    RedrawBorder();
}

// Switching this either way also resets the flat line colour to NoFocusColor, so a line colour of
// one's own has to be set afterwards. Without a parent, switching on leaves NoFocusColor as it
// was.
void TCvEdit::SetFlatParentColor(bool on)
{
    if (on == m_flatParentColor)
        return;
    m_flatParentColor = on;
    if (on && parentWidget())
        NoFocusColor = colorref::fromQColor(parentWidget()->palette().color(QPalette::Window));
    else if (!on)
        NoFocusColor = FocusColor;
    m_flatLineColor = NoFocusColor;
    RedrawBorder();
}

void TCvEdit::SetFlat(bool on)
{
    if (on != m_flat)
        m_flat = on;
    RedrawBorder();
}

void TCvEdit::SetFlatLineColor(std::uint32_t colour)
{
    m_flatLineColor = colour;
    RedrawBorder();
}

void TCvEdit::SetMoveWithFormResize(bool on)
{
    m_moveWithFormResize = on;
}

// The text already in the edit is not checked again against the new number of digits.
void TCvEdit::SetDigits(int digits)
{
    m_rules.Digits = digits;
    if (AutoSize)
        AdjustWidth();
}

void TCvEdit::SetPrecision(int precision)
{
    m_rules.Precision = precision;
    if (AutoSize)
        AdjustWidth();
}

double TCvEdit::GetValue()
{
    return TextToValue(text());
}

// The formatted value has to pass AcceptText like typed text, so with BoundsEnabled a value out of
// range shows the message box and empties the edit.
void TCvEdit::SetValue(double value)
{
    const QString formatted = m_rules.FormatValue(value);
    if (AcceptText(formatted)) {
        setText(formatted);
        setCursorPosition(static_cast<int>(formatted.size()));
    } else {
        // This is the base edit's clear, which empties the text without asking AcceptText, unlike
        // Clear below.
        clear();
    }
    // AcceptText set the flags for the candidate; reading the text again sets them for what the
    // edit now holds.
    TextToValue(text());
}

// Besides returning the value this overwrites both flags, so they describe the text last passed
// in.
double TCvEdit::TextToValue(const QString &text)
{
    const CvNumberText::Value v = CvNumberText::TextToValue(text);
    m_valueMissing = v.missing;
    m_textValid = v.valid;
    return v.value;
}

// Checks in order the characters and digits, the conversion to a value and, if enabled, the range.
// The first failure ends it: the first two may beep, the range shows a message box. The edit's
// text is not changed here; that is left to the caller.
bool TCvEdit::AcceptText(const QString &candidate)
{
    QString t = candidate;
    t.remove(QLatin1Char(' '));
    if (m_rules.Digits == -1)
        return true;
    if (!m_rules.IsNumberText(t)) {
        refuse();
        return false;
    }
    const double value = TextToValue(t);
    if (!m_textValid) {
        refuse();
        return false;
    }
    if (BoundsEnabled && (value < BoundLower || value > BoundUpper)) {
        const QString message = QString(TextBoundsCheck)
                                    .replace(QLatin1String("%1"), m_rules.FormatValue(BoundLower))
                                    .replace(QLatin1String("%2"), m_rules.FormatValue(BoundUpper));
        ShowMessageBox(message, TextError, false, 2);
        return false;
    }
    return true;
}

QString TCvEdit::TextWithInsert(const QString &insert) const
{
    return CvNumberText::TextWithInsert(state(), insert);
}

// FocusColor and NoFocusColor are plain fields, so after changing one this has to be called to
// make it show.
void TCvEdit::RedrawBorder()
{
    QPalette p = palette();
    p.setColor(QPalette::Base, colorref::toQColor(m_hasFocus ? FocusColor : NoFocusColor));
    setPalette(p);
    update();
}

// Measures a sample as wide as the longest number: Digits 5 and Precision 2 give "00000,-0", plus
// 4 pixels. Digits of 0 or -1 leave the width alone.
void TCvEdit::AdjustWidth()
{
    if (m_rules.Digits <= 0)
        return;
    QString sample(m_rules.Digits, QLatin1Char('0'));
    if (m_rules.Precision != 0)
        sample += QLatin1Char(',');
    sample += QLatin1String("-0");
    resize(fontMetrics().horizontalAdvance(sample) + 4, height());
    update();
}

void TCvEdit::SetBounds(int left, int top, int width, int height)
{
    if (m_ownerForm) {
        const QSize client = m_ownerForm->size();
        // The fraction is taken once, from the first position other than 0, and then kept. An edit
        // at x 50 in a form 400 wide gets 0.125, so a form of 600 puts it at 75.
        if (m_leftFraction == 0 && x() != 0 && client.width() > 0)
            m_leftFraction = double(x()) / client.width();
        if (m_topFraction == 0 && y() != 0 && client.height() > 0)
            m_topFraction = double(y()) / client.height();
        // While this is on, the left and top passed in are replaced; width and height still count.
        if (m_moveWithFormResize) {
            left = int(client.width() * m_leftFraction + 0.5);
            top = int(client.height() * m_topFraction + 0.5);
        }
    }
    setGeometry(left, top, width, height);
}

CvNumberText::EditState TCvEdit::state() const
{
    CvNumberText::EditState s;
    s.text = text();
    if (hasSelectedText()) {
        s.selStart = selectionStart();
        s.selLength = selectionLength();
    } else {
        s.selStart = cursorPosition();
    }
    return s;
}

void TCvEdit::refuse()
{
    if (BeepOnError)
        QApplication::beep();
}

// Carries out what the number rules made of a key. A text candidate still has to pass AcceptText,
// and a refused one leaves both text and caret as they were.
void TCvEdit::take(const CvNumberText::Candidate &candidate)
{
    switch (candidate.kind) {
    case CvNumberText::Candidate::None:
        return;
    case CvNumberText::Candidate::Refused:
        refuse();
        return;
    case CvNumberText::Candidate::NextControl:
        // Queued, so that the key event is finished before the focus leaves this edit.
        QMetaObject::invokeMethod(
            this, [this] { focusNextChild(); }, Qt::QueuedConnection);
        return;
    case CvNumberText::Candidate::Text:
        if (!AcceptText(candidate.text))
            return;
        setText(candidate.text);
        setCursorPosition(std::clamp(candidate.caret, 0, static_cast<int>(candidate.text.size())));
        deselect();
        return;
    }
}

void TCvEdit::typed(QChar key)
{
    take(m_rules.Typed(key, state()));
}

// The state is read before setText, because the new caret is counted from the old selection start:
// inserting "25" at 3 puts it at 5.
void TCvEdit::insertText(const QString &inserted)
{
    const CvNumberText::EditState s = state();
    const QString candidate = CvNumberText::TextWithInsert(s, inserted);
    if (!AcceptText(candidate))
        return;
    setText(candidate);
    setCursorPosition(s.selStart + static_cast<int>(inserted.size()));
}

void TCvEdit::Paste()
{
    const QString clip = QApplication::clipboard()->text();
    if (m_rules.Digits == -1) {
        paste();
        return;
    }
    if (!clip.isEmpty())
        insertText(clip);
}

// What would remain without the selection is checked first; the base cut then removes it and fills
// the clipboard.
void TCvEdit::Cut()
{
    if (AcceptText(CvNumberText::WithoutSelection(state())))
        cut();
}

void TCvEdit::Clear()
{
    if (AcceptText(CvNumberText::WithoutSelection(state())))
        del();
}

// The order of the tests matters. Paste and cut go first, since the edit checks them itself; Up
// and Down move the focus even in a plain edit; after that, Digits -1 hands the key to the base
// edit. What is left is turned into single characters for typed.
void TCvEdit::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Paste) {
        Paste();
        return;
    }
    if (event == QKeySequence::Cut) {
        Cut();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        QMetaObject::invokeMethod(
            this, [this] { focusPreviousChild(); }, Qt::QueuedConnection);
        return;
    case Qt::Key_Down:
        QMetaObject::invokeMethod(
            this, [this] { focusNextChild(); }, Qt::QueuedConnection);
        return;
    case Qt::Key_Delete: {
        if (m_rules.Digits == -1)
            break;
        // The text without the deleted part is built and checked before it is set, so a refused
        // deletion changes nothing.
        const CvNumberText::EditState s = state();
        const CvNumberText::Candidate c = CvNumberText::Deleted(s, s.selStart);
        if (AcceptText(c.text)) {
            setText(c.text);
            setCursorPosition(c.caret);
        }
        return;
    }
    default:
        break;
    }
    if (m_rules.Digits == -1) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The rules receive Backspace and Enter as the control characters \b and \r, along the same
    // path as digits.
    if (event->key() == Qt::Key_Backspace) {
        typed(QLatin1Char('\b'));
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        typed(QLatin1Char('\r'));
        return;
    }
    const QString t = event->text();
    const bool character = t.size() == 1 && t.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Undo, redo and the deletions by word or to the line's end are dropped, because the base edit
    // would change the text without AcceptText.
    if (!character) {
        // Caret moves, selection and copying stay the base edit's.
        if (event == QKeySequence::Undo || event == QKeySequence::Redo ||
            event == QKeySequence::DeleteEndOfWord || event == QKeySequence::DeleteStartOfWord ||
            event == QKeySequence::DeleteEndOfLine)
            return;
        QLineEdit::keyPressEvent(event);
        return;
    }
    typed(t.at(0));
}

void TCvEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_hasFocus = true;
    RedrawBorder();
}

void TCvEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_hasFocus = false;
    RedrawBorder();
}

void TCvEdit::enterEvent(QEnterEvent *event)
{
    QLineEdit::enterEvent(event);
    m_mouseInside = true;
    RedrawBorder();
}

void TCvEdit::leaveEvent(QEvent *event)
{
    QLineEdit::leaveEvent(event);
    m_mouseInside = false;
    RedrawBorder();
}

// The flat border is painted over the base edit's outermost two pixels: the line colour outside,
// the background colour inside. With the mouse or the focus in the edit the normal frame shows.
void TCvEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_mouseInside || m_hasFocus || !m_flat)
        return;
    QPainter painter(this);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, hence
    // the -1.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(colorref::toQColor(m_flatLineColor));
    painter.drawRect(outer);
    painter.setPen(colorref::toQColor(NoFocusColor));
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

void TCvEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_rules.Digits != -1) {
        // The menu's own edits go through the number rules too. Its actions are known by
        // their captions; undo and redo would bring back texts the rules never saw.
        for (QAction *action : menu->actions()) {
            // The shortcut follows the caption after a tab and is cut off before comparing.
            const QString caption = action->text().section(QLatin1Char('\t'), 0, 0);
            if (caption == QLatin1String("&Paste")) {
                action->setObjectName(QStringLiteral("edit-paste"));
                // Without dropping the base edit's connection first, the unchecked paste would run
                // as well as the checked one.
                action->disconnect();
                connect(action, &QAction::triggered, this, &TCvEdit::Paste);
            } else if (caption == QLatin1String("Cu&t")) {
                action->setObjectName(QStringLiteral("edit-cut"));
                action->disconnect();
                connect(action, &QAction::triggered, this, &TCvEdit::Cut);
            } else if (caption == QLatin1String("Delete")) {
                action->setObjectName(QStringLiteral("edit-delete"));
                action->disconnect();
                connect(action, &QAction::triggered, this, &TCvEdit::Clear);
            } else if (caption == QLatin1String("&Undo") || caption == QLatin1String("&Redo")) {
                action->setEnabled(false);
            }
        }
    }
    menu->popup(event->globalPos());
}

void TCvEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The selection paste of the middle button bypasses paste().
    if (event->button() == Qt::MiddleButton && m_rules.Digits != -1) {
        const QString selection = QApplication::clipboard()->text(QClipboard::Selection);
        if (!selection.isEmpty()) {
            // Moving the caret drops any selection, so the text goes in where the user clicked and
            // replaces nothing.
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            insertText(selection);
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TCvEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_rules.Digits == -1) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Committed text is fed in one character at a time, so a refused character does not hold back
    // the ones after it.
    for (QChar c : event->commitString())
        typed(c);
    event->accept();
}

void TCvEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && AutoSize)
        AdjustWidth();
}

// The form's resize is only observed and still reaches the form. SetBounds gets the present
// position but works out a new one from the stored fractions.
bool TCvEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ownerForm && event->type() == QEvent::Resize && m_moveWithFormResize)
        SetBounds(x(), y(), width(), height());
    return QLineEdit::eventFilter(watched, event);
}
