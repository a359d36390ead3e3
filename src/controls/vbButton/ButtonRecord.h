#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controls/vbButton/ColorOperations.h"
#include "controls/vbButton/ColorRef.h"
#include "controls/vbButton/Picture.h"
#include "controls/vbButton/PixelRegion.h"
#include "controls/vbButton/RasterCanvas.h"
#include "controls/vbButton/Rect.h"
#include "controls/vbButton/SystemColorTable.h"

namespace vbButtonCore {

// Everything one button instance keeps: its property values, its interaction state, its geometry,
// palette and layout, and what the host window tells it. The widget writes properties and
// interaction state here and then calls the ButtonEngine operations its setters and events need.
struct ButtonRecord
{
    // Properties.
    std::int32_t ButtonType = 2;      // 1 to 14; other values draw the face colour and pictures only
    std::int32_t ColorScheme = 1;     // 1 system, 2 custom, 3 fixed, 4 parent's; others as 1
    std::int32_t PicturePosition = 0; // 0 left of the caption, 1 right, 2 above, 3 below, 4 behind
    std::int32_t SpecialEffect = 0;   // 0 none, 1 raised, 2 engraved, 3 and above shadow
    std::uint32_t BackColor = SystemColorReference(SystemColorTable::BtnFace);
    std::uint32_t BackOver = SystemColorReference(SystemColorTable::BtnFace);
    std::uint32_t ForeColor = SystemColorReference(SystemColorTable::BtnText);
    std::uint32_t ForeOver = SystemColorReference(SystemColorTable::BtnText);
    std::uint32_t MaskColor = 0xC0C0C0;
    bool UseMaskColor = true;
    bool UseGreyscale = false;
    bool HandPointer = false;
    std::shared_ptr<const Picture> PictureNormal;
    std::shared_ptr<const Picture> PictureOver;
    std::string Caption; // UTF-8; an "&" marks the access key
    bool Enabled = true;
    bool SoftBevel = false;
    bool ShowFocusRect = true;
    bool CheckBoxBehaviour = false;
    bool value = false; // latched down

    // Interaction state.
    std::uint8_t LastButton = 0; // 1 left, 2 right, 4 middle
    std::uint8_t LastKeyCode = 0;
    bool HasFocus = false;
    bool IsOver = false;
    bool DrawEnabled = true;
    std::uint8_t LastState = 0; // 0 up, 2 down
    std::string LastCaption;
    bool CapturingBackground = false;

    // Geometry, set by ButtonEngine::Resize.
    std::int32_t ClientWidth = 0;
    std::int32_t ClientHeight = 0;
    Rect InnerRect; // where the focus rectangle goes

    // The palette, rebuilt by BuildPalette.
    ColorRef FaceColor = 0;
    ColorRef FaceOverColor = 0;
    ColorRef TextColor = 0;
    ColorRef TextOverColor = 0;
    ColorRef LightColor = 0;
    ColorRef HighlightColor = 0;
    ColorRef ShadowColor = 0;
    ColorRef DarkShadowColor = 0;
    ColorRef SelectColor = 0;
    ColorRef SelectLightColor = 0;
    ColorRef MaskColorRGB = 0;
    ColorRef LiftedFaceColor = 0;

    // Caption and picture layout, set by LayoutCaption, PlacePicture and MeasurePicture.
    Rect CaptionRect;
    Rect CaptionRectDown;
    std::int32_t CaptionWidth = 0;
    std::int32_t CaptionHeight = 0;
    std::int32_t PictureLeft = 0;
    std::int32_t PictureTop = 0;
    std::int32_t PictureWidth = 0;
    std::int32_t PictureHeight = 0;
    std::int32_t LastCaptionMode = 0;
    char32_t AccessKey = 0; // lower case; 0 for none. Set by SetAccessKey for the window to route.

    // The window shape (BuildRegion) and the captured parent pixels of type 11.
    PixelRegion ButtonRegion;
    std::optional<RasterCanvas> BackgroundBitmap;

    // What the host says about the control's surroundings.
    bool DisplayAsDefault = false;       // the container's default button
    ColorRef ParentBackColor = 0xFFFFFF; // scheme 4: the parent window's background colour
    ColorRef ParentTextColor = 0;        // scheme 4: the parent window's text colour
    int LogicalDpiX = 96;                // the screen's logical resolution, for MeasurePicture
    int LogicalDpiY = 96;
};

} // namespace vbButtonCore
