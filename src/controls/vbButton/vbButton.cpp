/*
 * Wraps a drawing engine in a Qt widget: the engine's ButtonRecord holds the button's state, and
 * the widget feeds it properties, colours, fonts and input. A typical setter stores into the
 * record, repeats the palette or layout step that depends on the value, asks for a redraw and
 * emits PropertyChanged. Redraw has the engine draw into its canvas and schedules a paint, and
 * paintEvent only copies that canvas to the screen. Mouse and key handlers emit their signals and
 * choose between the raised state 0 and the pressed state 2. Nothing is meant to be drawn while
 * DrawEnabled is off, so showEvent and Refresh turn it on before they redraw.
 */
#include "controls/vbButton/vbButton.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcutEvent>
#include <QTimer>

#include "controls/vbButton/QtButtonImages.h"
#include "controls/vbButton/QtSystemColors.h"
#include "forms/PropertyBag.h"

using vbButtonCore::ButtonRecord;
using vbButtonCore::SystemColorTable;

namespace {

// How often OverTimer_Timer looks whether the pointer has left the control.
constexpr int HoverInterval = 3; // ms
// The pointer number that makes ApplyPointer use m_mouseIcon or the hand instead of a stock shape.
constexpr int CustomPointer = 99;
constexpr int ArrowPointer = 1;

// Mouse buttons as the events carry them: 1 left, 2 right, 4 middle (Qt uses the same bits); the
// control knows no others.
short ButtonCode(Qt::MouseButtons buttons)
{
    // Other buttons are masked away and give 0, which the press and release handlers pass on. Held
    // buttons add up: left and right together give 3.
    return static_cast<short>(buttons.toInt() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
}

// 1 Shift, 2 Ctrl, 4 Alt.
short ShiftCode(Qt::KeyboardModifiers modifiers)
{
    // The bits add up: Shift with Alt gives 1 + 4 = 5.
    short shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (modifiers & Qt::ControlModifier)
        shift |= 2;
    if (modifiers & Qt::AltModifier)
        shift |= 4;
    return shift;
}

// The key codes the events carry: the classic virtual-key numbers (US layout for the punctuation
// keys; a shifted key gives the code of its key, as the unshifted one does).
struct KeyCodeEntry
{
    int key;
    short code;
};

// Letters, digits and F1 to F24 have no rows because KeyCode computes them. Qt reports the symbol
// a shifted key types, so symbols need rows of their own: Shift+1 arrives as Key_Exclam and gives
// 49, the code of the 1 key.
constexpr KeyCodeEntry KeyCodes[] = {
    {Qt::Key_Cancel, 3},
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Select, 41},
    {Qt::Key_Printer, 42},
    {Qt::Key_Execute, 43},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_ParenRight, 48},
    {Qt::Key_Exclam, 49},
    {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51},
    {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54},
    {Qt::Key_Ampersand, 55},
    {Qt::Key_Asterisk, 56},
    {Qt::Key_ParenLeft, 57},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Meta, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_Sleep, 95},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Back, 166},
    {Qt::Key_Forward, 167},
    {Qt::Key_Refresh, 168},
    {Qt::Key_Stop, 169},
    {Qt::Key_Search, 170},
    {Qt::Key_Favorites, 171},
    {Qt::Key_HomePage, 172},
    {Qt::Key_VolumeMute, 173},
    {Qt::Key_VolumeDown, 174},
    {Qt::Key_VolumeUp, 175},
    {Qt::Key_MediaNext, 176},
    {Qt::Key_MediaPrevious, 177},
    {Qt::Key_MediaStop, 178},
    {Qt::Key_MediaPlay, 179},
    {Qt::Key_MediaTogglePlayPause, 179},
    {Qt::Key_LaunchMail, 180},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

// The keypad's own keys. With Num Lock off its digit keys move the caret and carry the codes of the
// keys they then stand for; its 5 stands for none and keeps its own code.
constexpr KeyCodeEntry KeypadCodes[] = {
    {Qt::Key_Clear, 101},  {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110}, {Qt::Key_Comma, 110},    {Qt::Key_Slash, 111},
};

// Returns the first match, or 0 for a key the table lacks. No row may carry code 0, since KeyCode
// takes 0 from the keypad table as "look further".
template <std::size_t N> short FindKeyCode(const KeyCodeEntry (&table)[N], int key)
{
    const auto* found = std::find_if(std::begin(table), std::end(table),
                                     [key](const KeyCodeEntry& entry) { return entry.key == key; });
    return found != std::end(table) ? found->code : 0;
}

// The keypad is tested first because Qt gives its keys the same key values as the main block, told
// apart only by the modifier: 7 on the keypad gives 96 + 7 = 103, 7 on the main block gives 55. A
// keypad key without a rule of its own, such as Enter, falls through to the general table. An
// unknown key gives 0.
short KeyCode(const QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<short>(96 + (key - Qt::Key_0));
        if (const short code = FindKeyCode(KeypadCodes, key))
            return code;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<short>(key); // the same numbers as the upper-case letters and digits
    // F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<short>(112 + (key - Qt::Key_F1));
    return FindKeyCode(KeyCodes, key);
}

Qt::CursorShape PointerShape(int pointer)
{
    // ApplyPointer deals with 0 and 99 before it calls this. Pointer 1 and numbers without a case
    // get the arrow.
    switch (pointer) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Colours are saved as 32-bit integers; system-colour references come back negative.
QVariant SavedColor(vbButton::OleColor colour)
{
    // The cast keeps the bits: 0x8000000F is saved as -2147483633.
    return static_cast<qint32>(colour);
}

vbButton::OleColor LoadedColor(const QVariant& value)
{
    // Reading 64 bits accepts the negative numbers SavedColor writes as well as positive ones
    // above the signed 32-bit range; the cast then restores the colour's bits.
    return static_cast<vbButton::OleColor>(value.toLongLong());
}

std::shared_ptr<const vbButtonCore::Picture> ToPicture(const QImage& image, int dpi)
{
    // No image becomes a null pointer, which the setters test to see whether there is a picture at
    // all.
    if (image.isNull())
        return nullptr;
    // The alpha channel alone decides the type: an image that has one counts as an icon, even if
    // every pixel is opaque.
    const auto type =
        image.hasAlphaChannel() ? vbButtonCore::PictureType::Icon : vbButtonCore::PictureType::Bitmap;
    return vbButtonCore::ImageToPicture(image, type, dpi);
}

} // namespace

// The engine is given the address of m_painter and measures captions through it, so the painter
// must have its font before any layout. The classic colours are only a start; ReadAmbient replaces
// them with those of the widget's palette.
vbButton::vbButton(QWidget* parent)
    : QWidget(parent), m_engine(SystemColorTable::Classic(), &m_painter), m_overTimer(new QTimer(this))
{
    // Tells Qt not to erase the background before a paint, which avoids flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // moves without a button held drive the hover look
    setFocusPolicy(Qt::StrongFocus);
    m_overTimer->setObjectName(QStringLiteral("OverTimer"));
    m_overTimer->setInterval(HoverInterval);
    connect(m_overTimer, &QTimer::timeout, this, &vbButton::OverTimer_Timer);

    ButtonRecord& r = Rec();
    r.LogicalDpiX = logicalDpiX();
    r.LogicalDpiY = logicalDpiY();
    SetOwnFont(font()); // the form's font as it is now, not as it will be
    m_painter.SetFont(font());
    ReadAmbient();
    r.DrawEnabled = true;
}

// Drawing is turned off before the stored background is released, so the face is not asked for
// again during teardown.
vbButton::~vbButton()
{
    Rec().DrawEnabled = false;
    m_engine.ReleaseBackground();
}

// ---- The container's notifications ----------------------------------------------------------

void vbButton::InitProperties()
{
    // The starting values for a control that has no saved properties. They go straight into the
    // record, so no PropertyChanged is emitted.
    ButtonRecord& r = Rec();
    r.Enabled = r.ShowFocusRect = r.UseMaskColor = true;
    r.Caption = objectName().toStdString(); // the name the form gives the control
    // Takes the container's font at this moment, or the application's when there is no parent.
    SetOwnFont(parentWidget() ? parentWidget()->font() : QApplication::font());
    m_painter.SetFont(font());
    r.ButtonType = 2;
    r.ColorScheme = 1;
    // Must come before the colours below, which are copied from the FaceColor and TextColor it
    // works out.
    BuildPalette();
    r.BackColor = r.BackOver = r.FaceColor;
    r.ForeColor = r.ForeOver = r.TextColor;
    r.MaskColor = 0xC0C0C0;
    m_engine.LayoutCaption();
}

void vbButton::ReadProperties(const PropertyBag& bag)
{
    ButtonRecord& r = Rec();
    // Each property brings its own fallback, used when the bag has no value under the key.
    const auto read = [&](const char* key, const QVariant& fallback) {
        return bag.ReadProperty(QLatin1String(key), fallback);
    };
    r.ButtonType = read("BTYPE", 2).toInt();
    r.Caption = read("TX", QString()).toString().toStdString();
    r.Enabled = read("ENAB", true).toBool();
    SetOwnFont(read("FONT", QVariant::fromValue(font())).value<QFont>());
    m_painter.SetFont(font());
    r.ColorScheme = read("COLTYPE", 1).toInt();
    r.ShowFocusRect = read("FOCUSR", true).toBool();
    r.BackColor =
        LoadedColor(read("BCOL", SavedColor(m_engine.SystemColors().GetSysColor(SystemColorTable::BtnFace))));
    // BackColor has to be read first: without a saved hover colour, the hover look takes the
    // normal one. ForeOver depends on ForeColor in the same way.
    r.BackOver = LoadedColor(read("BCOLO", SavedColor(r.BackColor)));
    r.ForeColor =
        LoadedColor(read("FCOL", SavedColor(m_engine.SystemColors().GetSysColor(SystemColorTable::BtnText))));
    r.ForeOver = LoadedColor(read("FCOLO", SavedColor(r.ForeColor)));
    r.MaskColor = LoadedColor(read("MCOL", SavedColor(0xC0C0C0)));
    m_mousePointer = read("MPTR", 0).toInt();
    m_mouseIcon = read("MICON", {}).value<QImage>();
    ApplyPointer();
    m_pictureNormal = read("PICN", {}).value<QImage>();
    // The image itself stays in the member for saving; the record gets the converted picture.
    r.PictureNormal = ToPicture(m_pictureNormal, logicalDpiX());
    m_pictureOver = read("PICH", {}).value<QImage>();
    r.PictureOver = ToPicture(m_pictureOver, logicalDpiX());
    r.UseMaskColor = read("UMCOL", true).toBool();
    r.SoftBevel = read("SOFT", false).toBool();
    r.PicturePosition = read("PICPOS", 0).toInt();
    r.UseGreyscale = read("NGREY", false).toBool();
    r.SpecialEffect = read("FX", 0).toInt();
    SetHandPointer(read("HAND", false).toBool());
    r.CheckBoxBehaviour = read("CHECK", false).toBool();
    r.value = read("VALUE", false).toBool();

    // The record already holds the value, so changeEvent finds no difference and does not report a
    // change.
    QWidget::setEnabled(r.Enabled);
    // The picture is measured before the caption is laid out, the same order as in
    // SetPictureNormal. The access key comes from the caption read above.
    m_engine.MeasurePicture();
    m_engine.LayoutCaption();
    SetAccessKey();
}

void vbButton::WriteProperties(PropertyBag& bag) const
{
    const ButtonRecord& r = Record();
    const auto write = [&](const char* key, const QVariant& value) {
        bag.WriteProperty(QLatin1String(key), value);
    };
    write("btype", r.ButtonType);
    write("tx", Caption());
    write("enab", r.Enabled);
    write("font", QVariant::fromValue(font()));
    write("coltype", r.ColorScheme);
    write("focusr", r.ShowFocusRect);
    write("bcol", SavedColor(r.BackColor));
    write("bcolo", SavedColor(r.BackOver));
    write("fcol", SavedColor(r.ForeColor));
    write("fcolo", SavedColor(r.ForeOver));
    write("mcol", SavedColor(r.MaskColor));
    write("mptr", m_mousePointer);
    write("micon", QVariant::fromValue(m_mouseIcon)); // a bag keeps no empty picture
    // Pictures are saved from the image members because the record keeps only their converted
    // form.
    write("picn", QVariant::fromValue(m_pictureNormal));
    write("pich", QVariant::fromValue(m_pictureOver));
    write("umcol", r.UseMaskColor);
    write("soft", r.SoftBevel);
    write("picpos", r.PicturePosition);
    write("ngrey", r.UseGreyscale);
    write("fx", r.SpecialEffect);
    write("hand", r.HandPointer);
    write("check", r.CheckBoxBehaviour);
    write("value", r.value);
}

// ---- Properties ------------------------------------------------------------------------------

void vbButton::SetBackColor(OleColor colour)
{
    // The pattern for the colour setters: store, rebuild the palette, then redraw. BuildPalette
    // must run before the drawing, or the face would still use the old derived colours.
    Rec().BackColor = colour;
    if (!AmbientUserMode())
        Rec().BackOver = colour; // at design time the hover colour follows
    BuildPalette();
    // Drawing the last state again keeps a pressed button pressed. The state does not change, so
    // the redraw is forced.
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("BCOL"));
}

void vbButton::SetBackOver(OleColor colour)
{
    Rec().BackOver = colour;
    BuildPalette();
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("BCOLO"));
}

void vbButton::SetForeColor(OleColor colour)
{
    // Works as SetBackColor does, for the text: at design time the hover text colour follows, at
    // run time it is left alone.
    Rec().ForeColor = colour;
    if (!AmbientUserMode())
        Rec().ForeOver = colour;
    BuildPalette();
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("FCOL"));
}

void vbButton::SetForeOver(OleColor colour)
{
    Rec().ForeOver = colour;
    BuildPalette();
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("FCOLO"));
}

void vbButton::SetMaskColor(OleColor colour)
{
    Rec().MaskColor = colour;
    BuildPalette();
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("MCOL"));
}

void vbButton::SetButtonType(int type)
{
    Rec().ButtonType = type;
    // At design time type 5 makes the caption bold. The change goes into the control's own font,
    // so it remains when another type is chosen later.
    if (type == 5 && !AmbientUserMode()) {
        QFont bold = font();
        bold.setBold(true);
        SetOwnFont(bold);
        // With drawing off the capture is left out here; showEvent and Refresh make it when
        // drawing starts again.
        m_painter.SetFont(font());
    } else if (type == 11 && Record().DrawEnabled) {
        CaptureBackground();
    }
    // Goes through the resize path because the mask is taken from the engine's button region and
    // must be set again for the new type.
    SizeHandling();
    emit PropertyChanged(QStringLiteral("BTYPE"));
}

void vbButton::SetCaption(const QString& caption)
{
    Rec().Caption = caption.toStdString();
    // The letter after the ampersand may have changed, so the shortcut is grabbed anew along with
    // the new layout.
    SetAccessKey();
    m_engine.LayoutCaption();
    Redraw(0, true);
    emit PropertyChanged(QStringLiteral("TX"));
}

void vbButton::SetEnabled(bool enabled)
{
    Rec().Enabled = enabled;
    Redraw(0, true);
    // Comes after the record is set: Qt sends EnabledChange from this call, and changeEvent then
    // sees equal values and does not emit ENAB a second time.
    QWidget::setEnabled(enabled);
    emit PropertyChanged(QStringLiteral("ENAB"));
}

void vbButton::SetFont(const QFont& newFont)
{
    SetOwnFont(newFont);
    ApplyFont();
    emit PropertyChanged(QStringLiteral("FONT"));
}

void vbButton::SetFontBold(bool bold)
{
    // Changes a copy and sets it back, so the other attributes stay as they are. The italic,
    // underline, size and name setters work alike.
    QFont changed = font();
    changed.setBold(bold);
    SetOwnFont(changed);
    ApplyFont();
}

void vbButton::SetFontItalic(bool italic)
{
    QFont changed = font();
    changed.setItalic(italic);
    SetOwnFont(changed);
    ApplyFont();
}

void vbButton::SetFontUnderline(bool underline)
{
    QFont changed = font();
    changed.setUnderline(underline);
    SetOwnFont(changed);
    ApplyFont();
}

short vbButton::FontSize() const
{
    // Rounds to whole points: 8.25 reads as 8 and 8.5 as 9. A font sized in pixels has no point
    // size, and Qt's -1 comes back.
    return static_cast<short>(std::lround(font().pointSizeF()));
}

void vbButton::SetFontSize(short points)
{
    QFont changed = font();
    // QFont accepts only sizes above zero; for others it prints a warning and keeps the old size.
    changed.setPointSizeF(points);
    SetOwnFont(changed);
    ApplyFont();
}

void vbButton::SetFontName(const QString& name)
{
    QFont changed = font();
    changed.setFamily(name);
    SetOwnFont(changed);
    ApplyFont();
}

void vbButton::SetColorScheme(int scheme)
{
    Rec().ColorScheme = scheme;
    BuildPalette();
    Redraw(0, true);
    emit PropertyChanged(QStringLiteral("COLTYPE"));
}

void vbButton::SetShowFocusRect(bool show)
{
    Rec().ShowFocusRect = show;
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("FOCUSR"));
}

void vbButton::SetMousePointer(int pointer)
{
    // The number is kept as given, known or not, and is saved that way; ApplyPointer decides what
    // it looks like.
    m_mousePointer = pointer;
    ApplyPointer();
    emit PropertyChanged(QStringLiteral("MPTR"));
}

void vbButton::SetMouseIcon(const QImage& icon)
{
    // The picture shows only while the pointer number is 99.
    m_mouseIcon = icon;
    ApplyPointer();
    emit PropertyChanged(QStringLiteral("MICON"));
}

void vbButton::SetHandPointer(bool hand)
{
    Rec().HandPointer = hand;
    // The desktop's own hand stands in for a cursor picture of the program's.
    m_mouseIcon = QImage();
    // Turning the hand off gives 1, not 0, so the control shows the arrow and not the cursor of
    // its parent.
    m_mousePointer = hand ? CustomPointer : ArrowPointer;
    ApplyPointer();
    emit PropertyChanged(QStringLiteral("HAND"));
}

void vbButton::SetSoftBevel(bool soft)
{
    Rec().SoftBevel = soft;
    BuildPalette();
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("SOFT"));
}

void vbButton::SetPictureNormal(const QImage& picture)
{
    m_pictureNormal = picture;
    // Conversion, measuring and layout follow in this order, each working on the result of the
    // step before.
    Rec().PictureNormal = ToPicture(picture, logicalDpiX());
    m_engine.MeasurePicture();
    m_engine.LayoutCaption();
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("PICN"));
}

void vbButton::SetPictureOver(const QImage& picture)
{
    m_pictureOver = picture;
    Rec().PictureOver = ToPicture(picture, logicalDpiX());
    // The hover picture matters to the face only while the hover look is on; otherwise the next
    // entry draws it.
    if (Record().IsOver)
        Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("PICO"));
}

void vbButton::SetPicturePosition(int position)
{
    Rec().PicturePosition = position;
    emit PropertyChanged(QStringLiteral("PICPOS"));
    // The caption's place depends on where the picture sits, so it is laid out again before the
    // redraw.
    m_engine.LayoutCaption();
    Redraw(Record().LastState, true);
}

void vbButton::SetUseMaskColor(bool use)
{
    Rec().UseMaskColor = use;
    // The mask colour acts on the picture, so without one the face stays as it is.
    if (Record().PictureNormal)
        Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("UMCOL"));
}

void vbButton::SetUseGreyscale(bool use)
{
    Rec().UseGreyscale = use;
    if (Record().PictureNormal)
        Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("NGREY"));
}

void vbButton::SetSpecialEffect(int effect)
{
    Rec().SpecialEffect = effect;
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("FX"));
}

void vbButton::SetCheckBoxBehaviour(bool latching)
{
    Rec().CheckBoxBehaviour = latching;
    Redraw(Record().LastState, true);
    emit PropertyChanged(QStringLiteral("CHECK"));
}

void vbButton::SetValue(bool latched)
{
    // The value is stored even when the button does not latch, but it changes the face only with
    // CheckBoxBehaviour on.
    Rec().value = latched;
    if (Record().CheckBoxBehaviour)
        Redraw(0, true);
    emit PropertyChanged(QStringLiteral("VALUE"));
}

void vbButton::SetDisplayAsDefault(bool isDefault)
{
    // A state given by the container: it is not saved and emits no PropertyChanged.
    Rec().DisplayAsDefault = isDefault;
    Redraw(Record().LastState, true);
}

void vbButton::DisableRefresh()
{
    // Lets a caller change several properties without drawing after each. The setters still update
    // the record, and Refresh shows the result.
    Rec().DrawEnabled = false;
}

void vbButton::Refresh()
{
    // The captured background, the palette and the layout are brought up to date first and drawing
    // is allowed last, so the one forced redraw sees them all.
    if (Record().ButtonType == 11)
        CaptureBackground();
    BuildPalette();
    m_engine.LayoutCaption();
    Rec().DrawEnabled = true;
    Redraw(Record().LastState, true);
}

QImage vbButton::Face() const
{
    return vbButtonCore::CanvasToImage(m_engine.Canvas());
}

// Asks for the real cursor position instead of an event's, because with a button held Qt keeps
// sending moves to the control after the pointer has left it.
bool vbButton::IsPointerOver() const
{
    // The widget under the pointer, masks and covering windows included, must be this one.
    return QApplication::widgetAt(QCursor::pos()) == this;
}

// ---- Helpers ---------------------------------------------------------------------------------

bool vbButton::AmbientUserMode() const
{
    // The top-level window may carry a "UserMode" property. Without it the control counts as
    // running; only a value of false means design time.
    const QVariant mode = window()->property("UserMode");
    return !mode.isValid() || mode.toBool();
}

void vbButton::ReadAmbient()
{
    ButtonRecord& r = Rec();
    m_engine.SetSystemColors(vbButtonCore::SystemColorTableFromPalette(palette()));
    // Two palettes are read: the control's own fills the system-colour table, the parent's gives
    // the surrounding colours. Without a parent its own serves for both.
    const QPalette parentPalette = parentWidget() ? parentWidget()->palette() : palette();
    const QColor back = parentPalette.color(QPalette::Window);
    const QColor text = parentPalette.color(QPalette::WindowText);
    r.ParentBackColor = vbButtonCore::Rgb(back.red(), back.green(), back.blue());
    r.ParentTextColor = vbButtonCore::Rgb(text.red(), text.green(), text.blue());
}

void vbButton::BuildPalette()
{
    // The ambient colours are read again each time, so the engine never derives its shades from an
    // outdated palette.
    ReadAmbient();
    m_engine.BuildPalette();
}

void vbButton::Redraw(int state, bool force)
{
    // A paint is scheduled only when the engine reports that it drew; update() lets Qt merge
    // several requests into one paint.
    if (m_engine.Redraw(state, force))
        update();
}

void vbButton::SizeHandling()
{
    if (!m_engine.Resize(width(), height()))
        return; // a background capture is under way
    // Cuts the widget to the button's outline, so what lies outside neither shows nor receives the
    // mouse.
    setMask(vbButtonCore::RegionToQRegion(Record().ButtonRegion));
    update();
}

void vbButton::SetOwnFont(const QFont& newFont)
{
    // Every attribute counts as set, so none is inherited from the form later (an italic form
    // font does not make the caption italic).
    QFont own = newFont;
    own.setResolveMask(QFont::AllPropertiesResolved);
    setFont(own);
}

void vbButton::ApplyFont()
{
    // The painter needs the new font before the layout, which measures the text with it.
    m_painter.SetFont(font());
    m_engine.LayoutCaption();
    Redraw(0, true);
}

void vbButton::ApplyPointer()
{
    // The number decides first: 0 leaves the cursor to the parent, anything but 99 picks a stock
    // shape. For 99 a picture wins over the hand, and with neither the parent's cursor applies.
    if (m_mousePointer == 0) {
        unsetCursor();
    } else if (m_mousePointer != CustomPointer) {
        setCursor(PointerShape(m_mousePointer));
    } else if (!m_mouseIcon.isNull()) {
        setCursor(QCursor(QPixmap::fromImage(m_mouseIcon)));
    } else if (Record().HandPointer) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void vbButton::SetAccessKey()
{
    m_engine.SetAccessKey();
    // The old grab is released first, or the letter of the previous caption would still trigger
    // the button. An id of 0 means none is held.
    if (m_accessKeyId != 0) {
        releaseShortcut(m_accessKeyId);
        m_accessKeyId = 0;
    }
    const char32_t key = Record().AccessKey;
    if (key != 0) {
        // A caption of "&Save" grabs Alt+S.
        const QKeySequence sequence(QStringLiteral("Alt+") + QString::fromUcs4(&key, 1));
        m_accessKeyId = grabShortcut(sequence);
    }
}

void vbButton::CaptureBackground()
{
    // The parent repaints the place the control leaves, and its pixels there become the face.
    ButtonRecord& r = Rec();
    // While this is set the engine turns down resizes, so SizeHandling leaves the mask and the
    // face alone during the two size changes below.
    r.CapturingBackground = true;
    // The window's size: before the first show the toolkit may not have reported it yet.
    const int w = width();
    const int h = height();
    resize(width(), 0);
    // Lets the parent repaint now. Other pending events are handled here too, so handlers of this
    // control or the form can run before the call returns.
    QCoreApplication::processEvents();
    if (QWidget* parent = parentWidget(); parent != nullptr && w > 0 && h > 0) {
        QImage pixels = parent->grab(QRect(pos(), QSize(w, h))).toImage();
        // On a scaled screen the grab has more pixels than the widget's logical size: 100 x 30 at
        // a ratio of 2 arrives as 200 x 60 and is brought back to 100 x 30.
        if (pixels.size() != QSize(w, h))
            pixels = pixels.scaled(w, h);
        m_engine.StoreBackground(vbButtonCore::ImageToCanvas(pixels));
    }
    // The height comes back before the flag is cleared, so a resize event sent by this call is
    // passed over as well.
    resize(width(), h);
    r.CapturingBackground = false;
}

float vbButton::ToTwipsX(qreal pixels) const
{
    // A twip is 1/1440 inch: at 96 dpi, 10 pixels are 10 * 1440 / 96 = 150.
    return static_cast<float>(pixels * 1440.0 / logicalDpiX());
}

float vbButton::ToTwipsY(qreal pixels) const
{
    return static_cast<float>(pixels * 1440.0 / logicalDpiY());
}

// ---- Events ----------------------------------------------------------------------------------

bool vbButton::event(QEvent* event)
{
    // A grabbed shortcut arrives here and not in keyPressEvent. Only the id SetAccessKey holds
    // counts; other shortcuts go on to the base class.
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (m_accessKeyId != 0 && shortcut->shortcutId() == m_accessKeyId) {
            AccessKeyPressed();
            return true;
        }
    }
    return QWidget::event(event);
}

void vbButton::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange: {
        // A form that sets the window's own enabled state sets the property; a disabled container
        // only stops the input and leaves the property, its report and the face alone.
        const bool own = !testAttribute(Qt::WA_ForceDisabled);
        // The comparison keeps SetEnabled and ReadProperties, which store the value first, from
        // being reported again.
        if (own != Record().Enabled) {
            Rec().Enabled = own;
            Redraw(0, true);
            emit PropertyChanged(QStringLiteral("ENAB"));
        }
        break;
    }
    case QEvent::FontChange:
        // Nothing is done when the painter already holds this font, as after a setFont with no new
        // font in it.
        if (m_painter.Font() != font())
            ApplyFont();
        break;
    case QEvent::PaletteChange:
        // The container's colours changed; the control's own scheme does not follow them.
        if (Record().ColorScheme != 2) {
            BuildPalette();
            Redraw(Record().LastState, true);
        }
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void vbButton::paintEvent(QPaintEvent*)
{
    // The canvas is empty until the engine has a size; then there is nothing to copy.
    const QImage face = vbButtonCore::CanvasView(m_engine.Canvas());
    if (face.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, face);
}

void vbButton::resizeEvent(QResizeEvent*)
{
    SizeHandling();
}

void vbButton::showEvent(QShowEvent*)
{
    ButtonRecord& r = Rec();
    // Type 11 uses the pixels behind the control, so room for them is made and they are captured
    // before the first drawing.
    if (r.ButtonType == 11) {
        m_engine.CreateBackground();
        CaptureBackground();
    }
    r.DrawEnabled = true;
    BuildPalette();
    // Forced, because properties may have changed while the control was hidden and drawing was
    // off.
    Redraw(0, true);
}

void vbButton::hideEvent(QHideEvent*)
{
    Rec().DrawEnabled = false;
}

// Shared by a press and a double click. LastButton is kept for ClickHandling and the double-click
// test. The right button is reported but does not press the face in; the middle one does.
void vbButton::ButtonDown(short button, short shift, float x, float y)
{
    emit MouseDown(button, shift, x, y);
    Rec().LastButton = static_cast<std::uint8_t>(button);
    if (button != 2)
        Redraw(2, false);
}

void vbButton::mousePressEvent(QMouseEvent* event)
{
    if (ButtonCode(event->button()) == 0) {
        event->ignore(); // a side button (back, forward) is not the control's
        return;
    }
    // A new single press starts afresh, so its release may click again.
    m_releaseEndsDoubleClick = false;
    ButtonDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), ToTwipsX(event->position().x()),
               ToTwipsY(event->position().y()));
}

void vbButton::mouseReleaseEvent(QMouseEvent* event)
{
    short button = ButtonCode(event->button());
    if (button == 0) {
        event->ignore();
        return;
    }
    short shift = ShiftCode(event->modifiers());
    float x = ToTwipsX(event->position().x());
    float y = ToTwipsY(event->position().y());
    // MouseUp comes before Click, and the face is raised in between.
    emit MouseUp(button, shift, x, y);
    if (button != 2)
        Redraw(0, false);

    // A press and release on the control is a click; the release of a double click is not another.
    const QPoint at = event->position().toPoint();
    // The mask counts too: a release in a cut-off corner lies inside rect() but is no click. An
    // empty mask means none is set.
    const bool onControl = rect().contains(at) && (mask().isEmpty() || mask().contains(at));
    if (onControl && !m_releaseEndsDoubleClick)
        ClickHandling();
    m_releaseEndsDoubleClick = false;
}

void vbButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (ButtonCode(event->button()) == 0) {
        event->ignore();
        return;
    }
    // The toolkit keeps the mouse on the control until the release, as a capture would.
    if (Record().LastButton != 1)
        return;
    // Reported as a plain left press with no shift state and zero coordinates.
    ButtonDown(1, 0, 0, 0);
    // Qt sends press, release, double click, release. With this flag a double click gives two
    // MouseDown, two MouseUp and one Click.
    m_releaseEndsDoubleClick = true;
}

void vbButton::mouseMoveEvent(QMouseEvent* event)
{
    // Takes the buttons held during the move; button() is always empty for a move event.
    short button = ButtonCode(event->buttons());
    short shift = ShiftCode(event->modifiers());
    float x = ToTwipsX(event->position().x());
    float y = ToTwipsY(event->position().y());
    emit MouseMove(button, shift, x, y);
    // Right, middle or a combination such as 3 for left and right leaves the face alone.
    if (button >= 2)
        return;
    if (!IsPointerOver()) {
        Redraw(0, false); // dragged off the control with the button held
        return;
    }
    ButtonRecord& r = Rec();
    // The first move onto the control is the entry: MouseOver goes out once, and the timer starts
    // because leaving is found by polling. IsOver is set before the redraw so that the face gets
    // its hover look.
    if (button == 0 && !r.IsOver) {
        m_overTimer->start();
        r.IsOver = true;
        Redraw(0, true);
        emit MouseOver();
    } else if (button == 1) {
        // The flag is on only for this drawing. Off again, it lets the next move without a button
        // take the entry branch above.
        r.IsOver = true;
        Redraw(2, false);
        r.IsOver = false;
    }
}

void vbButton::OverTimer_Timer()
{
    if (IsPointerOver())
        return;
    // The timer runs only from an entry to the matching MouseOut; the next entry starts it again.
    m_overTimer->stop();
    Rec().IsOver = false;
    Redraw(0, true);
    emit MouseOut();
}

void vbButton::ClickHandling()
{
    ButtonRecord& r = Rec();
    // Only the left button clicks; the access key gets past this test by posing as one.
    if (r.LastButton != 1 || !r.Enabled)
        return;
    // The value flips before the drawing and the signal, so a Click slot already reads the new
    // one.
    if (r.CheckBoxBehaviour)
        r.value = !r.value;
    Redraw(0, true);
    // Paints at once instead of waiting for the event loop, so the raised face is visible even if
    // a Click slot takes long.
    repaint();
    emit Click();
}

void vbButton::AccessKeyPressed()
{
    Rec().LastButton = 1;
    ClickHandling();
}

void vbButton::keyPressEvent(QKeyEvent* event)
{
    short keyCode = KeyCode(event);
    short shift = ShiftCode(event->modifiers());
    emit KeyDown(keyCode, shift);
    // Kept for keyReleaseEvent, which needs to know whether Space was the last key pressed. The
    // codes KeyCode gives stay below 256, so they fit the byte.
    Rec().LastKeyCode = static_cast<std::uint8_t>(keyCode);
    switch (keyCode) {
    // Space presses the face in; the click follows when it is released.
    case 32:
        Redraw(2, false);
        break;
    // Left and Up go to the previous control, Right and Down to the next.
    case 37:
    case 38:
        focusNextPrevChild(false); // what Shift+Tab does
        break;
    case 39:
    case 40:
        focusNextPrevChild(true);
        break;
    default:
        break;
    }
    const QString text = event->text();
    // Keys that type nothing, such as the arrows, give no KeyPress. Only the first UTF-16 unit of
    // the text is reported.
    if (!text.isEmpty()) {
        short keyAscii = static_cast<short>(text.at(0).unicode());
        emit KeyPress(keyAscii);
    }
}

void vbButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return; // a held key is released once, at the end
    short keyCode = KeyCode(event);
    short shift = ShiftCode(event->modifiers());
    emit KeyUp(keyCode, shift);
    ButtonRecord& r = Rec();
    // Space must be both the key released and the last one pressed: Space down, A down, Space up
    // gives no click.
    if (r.LastKeyCode != 32 || keyCode != 32)
        return;
    // Does the work of ClickHandling itself, since that tests the last mouse button, which a key
    // does not set.
    if (r.CheckBoxBehaviour)
        r.value = !r.value;
    Redraw(0, false);
    repaint();
    emit Click();
}

void vbButton::focusInEvent(QFocusEvent*)
{
    ButtonRecord& r = Rec();
    r.HasFocus = true;
    if (r.ShowFocusRect)
        r.IsOver = true; // a focused control wears its hover look
    // Redraws the last state, so gaining focus by a press does not raise the button.
    Redraw(r.LastState, true);
}

void vbButton::focusOutEvent(QFocusEvent*)
{
    ButtonRecord& r = Rec();
    r.HasFocus = false;
    // If the pointer is still on the control, its next move without a button counts as a new entry
    // and brings the hover look back.
    if (r.ShowFocusRect)
        r.IsOver = false;
    Redraw(r.LastState, true);
}
