// render-button: draws one face of the button control into a PNG, with fixed colours and a fixed
// font so that the picture is the same on every machine.
//
//   render-button --type N --scheme S --width W --height H --state up|hot|down|disabled
//                 [--caption TEXT] [--effect N] [--soft] [--focus] [--default] -o FILE.png
//
// Width and height are at most 4096 pixels each; larger faces are refused with exit status 2.
//
// Colours are the classic Windows system colours; the font is Tahoma when installed, otherwise
// DejaVu Sans, at 11 pixels, without antialiasing. Pixels outside the button's shape are
// transparent. Type 11 shows through to a fixed striped stand-in for its parent.

#include <cstdio>
#include <limits>
#include <optional>

#include <QCommandLineParser>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include "controls/vbButton/ButtonEngine.h"
#include "controls/vbButton/QtButtonImages.h"
#include "controls/vbButton/QtTextPainter.h"
#include "controls/vbButton/SystemColorTable.h"

namespace {

using namespace vbButtonCore;

constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;
// The largest side drawn: a 4096 x 4096 face is 64 MiB of pixels, twice over for the PNG's image.
constexpr int MaxSide = 4096;

struct Options
{
    int type = 0;
    int scheme = 0;
    int width = 0;
    int height = 0;
    QString state;
    QString caption;
    int effect = 0;
    bool soft = false;
    bool focus = false;
    bool isDefault = false;
    QString output;
};

int Fail(const QString& message, int code)
{
    std::fprintf(stderr, "render-button: %s\n", qPrintable(message));
    return code;
}

std::optional<int> ParseInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The caption font: Tahoma 8.25 pt at 96 dpi when it exists, else DejaVu Sans (Debian's
// fonts-dejavu-core), loaded from its file so no font substitution can pick something else.
QFont CaptionFont()
{
    QString family = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(family)) {
        family = QStringLiteral("DejaVu Sans");
        for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
            if (QFile::exists(QString::fromLatin1(file))) {
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            }
        }
        if (!QFontDatabase::hasFamily(family)) {
            std::fprintf(stderr, "render-button: neither Tahoma nor DejaVu Sans is installed; "
                                 "the caption font is the system default\n");
        }
    }
    QFont font(family);
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

// What a type 11 button sees of its parent: diagonal stripes, so that its transparency shows.
RasterCanvas StandInParent(int width, int height)
{
    RasterCanvas parent(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            parent.SetPixel(x, y, ((x + y) / 4) % 2 == 0 ? Rgb(212, 208, 200) : Rgb(236, 233, 216));
        }
    }
    return parent;
}

std::optional<Options> ParseOptions(const QStringList& arguments, QString& error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws one face of the button control into a PNG."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("type"), QStringLiteral("Button type, 1 to 14."), QStringLiteral("N")},
        {QStringLiteral("scheme"), QStringLiteral("Colour scheme, 1 to 4."), QStringLiteral("S")},
        {QStringLiteral("width"), QStringLiteral("Width in pixels, 1 to %1.").arg(MaxSide),
         QStringLiteral("W")},
        {QStringLiteral("height"), QStringLiteral("Height in pixels, 1 to %1.").arg(MaxSide),
         QStringLiteral("H")},
        {QStringLiteral("state"), QStringLiteral("up, hot, down or disabled."), QStringLiteral("STATE")},
        {QStringLiteral("caption"), QStringLiteral("Caption; & marks the access key."),
         QStringLiteral("TEXT")},
        {QStringLiteral("effect"), QStringLiteral("Special effect: 0 none, 1 raised, 2 engraved, 3 shadow."),
         QStringLiteral("N")},
        {QStringLiteral("soft"), QStringLiteral("Soft bevel (halved shading).")},
        {QStringLiteral("focus"), QStringLiteral("The button has the focus.")},
        {QStringLiteral("default"), QStringLiteral("The button is the default button.")},
        {QStringLiteral("o"), QStringLiteral("The PNG file to write."), QStringLiteral("FILE.png")},
    });
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return std::nullopt;
    }

    Options options;
    const auto number = [&](const char* name, int& target, bool required, int minimum,
                            int maximum = std::numeric_limits<int>::max()) {
        const QString key = QString::fromLatin1(name);
        if (!parser.isSet(key)) {
            if (required) {
                error = QStringLiteral("--%1 is required").arg(key);
            }
            return !required;
        }
        const auto value = ParseInt(parser.value(key));
        if (!value || *value < minimum) {
            error = QStringLiteral("--%1 wants a whole number of at least %2").arg(key).arg(minimum);
            return false;
        }
        if (*value > maximum) {
            error = QStringLiteral("--%1 %2 is too large: at most %3 pixels are drawn")
                        .arg(key)
                        .arg(*value)
                        .arg(maximum);
            return false;
        }
        target = *value;
        return true;
    };
    if (!number("type", options.type, true, 0) || !number("scheme", options.scheme, true, 0) ||
        !number("width", options.width, true, 1, MaxSide) ||
        !number("height", options.height, true, 1, MaxSide) || !number("effect", options.effect, false, 0)) {
        return std::nullopt;
    }
    options.state = parser.value(QStringLiteral("state"));
    if (!QStringList{QStringLiteral("up"), QStringLiteral("hot"), QStringLiteral("down"),
                     QStringLiteral("disabled")}
             .contains(options.state)) {
        error = QStringLiteral("--state wants up, hot, down or disabled");
        return std::nullopt;
    }
    options.output = parser.value(QStringLiteral("o"));
    if (options.output.isEmpty()) {
        error = QStringLiteral("-o FILE.png is required");
        return std::nullopt;
    }
    options.caption = parser.value(QStringLiteral("caption"));
    options.soft = parser.isSet(QStringLiteral("soft"));
    options.focus = parser.isSet(QStringLiteral("focus"));
    options.isDefault = parser.isSet(QStringLiteral("default"));
    return options;
}

QImage Render(const Options& options)
{
    const SystemColorTable classic = SystemColorTable::Classic();
    QtTextPainter painter(CaptionFont());
    ButtonEngine engine(classic, &painter);
    ButtonRecord& r = engine.Record();

    r.ButtonType = options.type;
    r.ColorScheme = options.scheme;
    r.Caption = options.caption.toStdString();
    r.SpecialEffect = options.effect;
    r.SoftBevel = options.soft;
    r.HasFocus = options.focus;
    r.ShowFocusRect = true;
    r.DisplayAsDefault = options.isDefault;
    // The colours a new button takes, and a dialog-coloured parent for scheme 4.
    r.BackColor = r.BackOver = classic.GetSysColor(SystemColorTable::BtnFace);
    r.ForeColor = r.ForeOver = classic.GetSysColor(SystemColorTable::BtnText);
    r.ParentBackColor = classic.GetSysColor(SystemColorTable::BtnFace);
    r.ParentTextColor = classic.GetSysColor(SystemColorTable::BtnText);
    r.IsOver = options.state == QStringLiteral("hot");
    r.Enabled = options.state != QStringLiteral("disabled");

    r.DrawEnabled = false; // one paint, once everything is set
    engine.BuildPalette();
    engine.SetAccessKey();
    engine.Resize(options.width, options.height);
    if (r.ButtonType == 11) {
        engine.CreateBackground();
        engine.StoreBackground(StandInParent(options.width, options.height));
    }
    r.DrawEnabled = true;
    engine.Redraw(options.state == QStringLiteral("down") ? 2 : 0, true);
    return CanvasToImage(engine.Canvas(), r.ButtonRegion);
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no screen; the offscreen platform keeps the tool usable on a build machine.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    QString error;
    const auto options = ParseOptions(QGuiApplication::arguments(), error);
    if (!options) {
        return Fail(error + QStringLiteral(" (see --help)"), ExitUsage);
    }
    const QImage image = Render(*options);
    if (!image.save(options->output, "PNG")) {
        return Fail(QStringLiteral("cannot write %1").arg(options->output), ExitFailure);
    }
    return 0;
}
