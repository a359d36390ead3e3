#pragma once

#include <cstdint>

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include "controls/vbButton/ButtonEngine.h"
#include "controls/vbButton/QtTextPainter.h"

class PropertyBag;
class QTimer;

// The program's own push button: paints every face itself (ButtonEngine) in fourteen types and four
// colour schemes, with an optional latching behaviour, a hover look and a window shaped by its type.
//
// Properties keep their names and their order; each setter reports the change through
// PropertyChanged under the name its saved setting uses. Events pass their arguments by reference
// and are raised before the control reads them, so a receiver connected directly can change what the
// control does (KeyCode 0 in KeyDown suppresses the press and the focus moves).
//
// The container says whether it is at design time with the dynamic property "UserMode" of its top
// window (false: design time); without one the control is at run time.
class vbButton final : public QWidget
{
    Q_OBJECT

public:
    using OleColor = std::uint32_t;

    explicit vbButton(QWidget* parent = nullptr);
    ~vbButton() override;

    // The container's notifications: a new instance placed on a form, and its saved settings.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    OleColor BackColor() const { return Record().BackColor; }
    void SetBackColor(OleColor colour);
    OleColor BackOver() const { return Record().BackOver; }
    void SetBackOver(OleColor colour);
    OleColor ForeColor() const { return Record().ForeColor; }
    void SetForeColor(OleColor colour);
    OleColor ForeOver() const { return Record().ForeOver; }
    void SetForeOver(OleColor colour);
    OleColor MaskColor() const { return Record().MaskColor; }
    void SetMaskColor(OleColor colour);
    int ButtonType() const { return Record().ButtonType; }
    void SetButtonType(int type);
    QString Caption() const { return QString::fromStdString(Record().Caption); }
    void SetCaption(const QString& caption);
    bool Enabled() const { return Record().Enabled; }
    void SetEnabled(bool enabled);
    // The window's own enabled state is the property. Through a vbButton these go to the setter, so
    // they count also inside a disabled container, where Qt reports no change to the control; through a
    // QWidget the change reaches the property as the window's enabled-change notification.
    void setEnabled(bool enabled) { SetEnabled(enabled); }
    void setDisabled(bool disabled) { SetEnabled(!disabled); }
    QFont Font() const { return font(); }
    void SetFont(const QFont& newFont);
    bool FontBold() const { return font().bold(); }
    void SetFontBold(bool bold);
    bool FontItalic() const { return font().italic(); }
    void SetFontItalic(bool italic);
    bool FontUnderline() const { return font().underline(); }
    void SetFontUnderline(bool underline);
    short FontSize() const;
    void SetFontSize(short points);
    QString FontName() const { return font().family(); }
    void SetFontName(const QString& name);
    int ColorScheme() const { return Record().ColorScheme; }
    void SetColorScheme(int scheme);
    bool ShowFocusRect() const { return Record().ShowFocusRect; }
    void SetShowFocusRect(bool show);
    // 0 default, 1 arrow, 2 cross, 3 I-beam, 5 and 15 size all, 6 to 9 the sizing arrows, 10 up arrow,
    // 11 hourglass, 12 no drop, 13 arrow and hourglass, 14 arrow and question mark, 99 MouseIcon.
    int MousePointer() const { return m_mousePointer; }
    void SetMousePointer(int pointer);
    QImage MouseIcon() const { return m_mouseIcon; }
    void SetMouseIcon(const QImage& icon);
    bool HandPointer() const { return Record().HandPointer; }
    void SetHandPointer(bool hand);
    WId hWnd() const { return effectiveWinId(); }
    bool SoftBevel() const { return Record().SoftBevel; }
    void SetSoftBevel(bool soft);
    // Pictures with an alpha channel are icons (their clear parts take the mask colour), others bitmaps.
    QImage PictureNormal() const { return m_pictureNormal; }
    void SetPictureNormal(const QImage& picture);
    QImage PictureOver() const { return m_pictureOver; }
    void SetPictureOver(const QImage& picture);
    int PicturePosition() const { return Record().PicturePosition; }
    void SetPicturePosition(int position);
    bool UseMaskColor() const { return Record().UseMaskColor; }
    void SetUseMaskColor(bool use);
    bool UseGreyscale() const { return Record().UseGreyscale; }
    void SetUseGreyscale(bool use);
    int SpecialEffect() const { return Record().SpecialEffect; }
    void SetSpecialEffect(int effect);
    bool CheckBoxBehaviour() const { return Record().CheckBoxBehaviour; }
    void SetCheckBoxBehaviour(bool latching);
    bool value() const { return Record().value; }
    void SetValue(bool latched);
    static QString Version() { return QStringLiteral("2.0.6"); }

    // The container shows this control as its default button (the one Enter would press in a
    // dialog): types 2, 3 and 14 then wear their default look. The container's to say, so not saved.
    bool DisplayAsDefault() const { return Record().DisplayAsDefault; }
    void SetDisplayAsDefault(bool isDefault);

    // Nothing is painted until Refresh or the next show: many properties change without flicker.
    void DisableRefresh();
    void Refresh();

    // The state and the face as they are now, for those who look at the button.
    const vbButtonCore::ButtonRecord& Record() const { return m_engine.Record(); }
    QImage Face() const;
    // Whether the desktop's pointer is over this control and no other window covers it there.
    bool IsPointerOver() const;

signals:
    void Click();
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    void KeyPress(short& KeyAscii);
    void KeyDown(short& KeyCode, short& Shift);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseOver();
    void MouseOut();
    // A property was set; name is its saved setting's name ("BCOL", "TX", ...).
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    vbButtonCore::ButtonRecord& Rec() { return m_engine.Record(); }
    bool AmbientUserMode() const;
    void ReadAmbient();
    void BuildPalette();
    void Redraw(int state, bool force);
    void SizeHandling();
    void SetOwnFont(const QFont& newFont);
    void ApplyFont();
    void ApplyPointer();
    void SetAccessKey();
    void CaptureBackground();
    void ButtonDown(short button, short shift, float x, float y);
    void ClickHandling();
    void AccessKeyPressed();
    void OverTimer_Timer();
    float ToTwipsX(qreal pixels) const;
    float ToTwipsY(qreal pixels) const;

    vbButtonCore::QtTextPainter m_painter;
    vbButtonCore::ButtonEngine m_engine;
    QTimer* m_overTimer;
    int m_mousePointer = 0;
    QImage m_mouseIcon;
    QImage m_pictureNormal;
    QImage m_pictureOver;
    int m_accessKeyId = 0;
    bool m_releaseEndsDoubleClick = false;
};
