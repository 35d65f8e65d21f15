/*
 * Builds the editor's thirty colour schemes by index and applies them to an editor and its
 * UnrealScript highlighter. Scheme 0, "Default dark", is the editor's and highlighter's own
 * colours, taken once, the first time CaptureDefaultDarkScheme gets a usable editor and
 * highlighter. Until then it is the system-palette base. Schemes 1 to 9 are built from FullSchemes
 * rows that spell out every token, and schemes 10 to 29 from PatternSchemes rows whose token
 * styles follow one fixed pattern. Every builder starts from BaseScheme and then overwrites its
 * colours. ApplyEditorColorScheme captures first, then writes the chosen scheme into the editor
 * and copies the token styles into the highlighter attributes, pairing them by the shared order of
 * TokensOf and AttributesOf.
 */
#include "QNEditorColorSchemes.h"

#include "QNHighlighterBase.h"
#include "QNUnrealScriptHighlighter.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <optional>

namespace {

// One default scheme plus 9 full rows plus 20 pattern rows. The static_asserts below stop the
// build if a table changes size without this count.
constexpr int SchemeCount = 30;
// Only the tables' background columns use this. Rgb turns it into an invalid QColor, which stands
// for no background.
constexpr int None = -1; // an RGB value of -1 stands for "no colour"
const QString DefaultDarkName = QStringLiteral("Default dark");
const QString DefaultDarkDescription = QStringLiteral("Quarnel's original colors on a black background.");

// A negative value gives an invalid QColor; anything else is read as 0xRRGGBB. QColor(QRgb)
// ignores the alpha byte and makes the colour opaque, so 0x1E1E1E becomes opaque (30, 30, 30).
QColor Rgb(int Value)
{
    return Value < 0 ? QColor() : QColor(QRgb(static_cast<unsigned>(Value)));
}

// Reads the application palette each time it is called, so a scheme built from BaseScheme reflects
// the palette current at that moment.
QColor System(QPalette::ColorRole Role)
{
    return QGuiApplication::palette().color(QPalette::Active, Role);
}

// The 13 editor colours in the order of TQNEditorColorScheme.
struct TEditorRow {
    // Plain RGB ints that SetEditorColors feeds through Rgb, field by field in this order.
    int Back, Fore, ActiveLine, SelectionBack, SelectionFore, GutterBack, GutterFore, GradientStart, GradientEnd,
        RightEdge, IndentGuide, CollapsedLine, FolderBar;
};

// One token of a full scheme; Style holds the highlighter's font style flags.
struct TTokenRow {
    // A foreground of None here would give an invalid colour, just as for the background.
    int Foreground;
    // None means the token has no background of its own.
    int Background;
    // Combination of fsNone, fsItalic and fsBold as used in the rows.
    unsigned Style;
};

// Schemes 1 to 9 give every token explicitly.
struct TFullSchemeRow {
    // Name and description are converted with QString::fromLatin1 when a scheme is built.
    const char* Name;
    const char* Description;
    // The 13 editor colours, applied by SetEditorColors.
    TEditorRow Editor;
    // Comment, directive, identifier, invalid, keyword, keyword 2, number, space, string,
    // single-quoted string, symbol.
    TTokenRow Tokens[11];
};

// Schemes 10 to 29 share one pattern: comments italic; keywords, second keywords and invalid
// tokens bold; invalid tokens white on the scheme's invalid colour; the space token in the
// indent-guide colour; everything else regular, and only the invalid token has a background.
struct TPatternSchemeRow {
    // Name and description, converted with QString::fromLatin1 like the full rows.
    const char* Name;
    const char* Description;
    // The 13 editor colours; IndentGuide also becomes the space token's foreground.
    TEditorRow Editor;
    // Comment, directive, identifier, invalid background, keyword, keyword 2, number, string,
    // single-quoted string, symbol.
    std::array<int, 10> Tokens;
};

// Entry i is scheme i + 1, so "Midnight blue" is scheme 1 and "Warm paper" is scheme 9.
const TFullSchemeRow FullSchemes[] = {
    {"Midnight blue",
     "Deep blue background with cool cyan and violet syntax colors.",
     {0x0B1020, 0xD6DEEB, 0x13213C, 0x264F78, 0xFFFFFF, 0x080C18, 0x8B94A8, 0x16213A, 0x080C18, 0x34415B, 0x2D3952,
      0x63718B, 0x82AAFF},
     {{0x637777, None, fsItalic},
      {0xC792EA, None, fsNone},
      {0xD6DEEB, None, fsNone},
      {0xFFFFFF, 0xB42D3C, fsBold},
      {0x82AAFF, None, fsBold},
      {0x89DDFF, None, fsBold},
      {0xF78C6C, None, fsBold},
      {0x3A4660, None, fsNone},
      {0xC3E88D, None, fsNone},
      {0xECC48D, None, fsNone},
      {0x89DDFF, None, fsBold}}},
    {"Graphite",
     "Neutral charcoal palette with restrained Visual Studio-like accents.",
     {0x1E1E1E, 0xD4D4D4, 0x2A2A2A, 0x264F78, 0xFFFFFF, 0x181818, 0x858585, 0x2D2D2D, 0x181818, 0x414141, 0x404040,
      0x808080, 0xB4B4B4},
     {{0x6A9955, None, fsItalic},
      {0xC586C0, None, fsNone},
      {0xD4D4D4, None, fsNone},
      {0xFFFFFF, 0xBE2D2D, fsBold},
      {0x569CD6, None, fsBold},
      {0x4EC9B0, None, fsBold},
      {0xB5CEA8, None, fsNone},
      {0x484848, None, fsNone},
      {0xCE9178, None, fsNone},
      {0xD7BA7D, None, fsNone},
      {0xD4D4D4, None, fsNone}}},
    {"Nord",
     "Low-contrast arctic palette with calm blue and green accents.",
     {0x2E3440, 0xD8DEE9, 0x3B4252, 0x434C5E, 0xECEFF4, 0x242933, 0x81A1C1, 0x3B4252, 0x242933, 0x4C566A, 0x434C5E,
      0x616E88, 0x88C0D0},
     {{0x616E88, None, fsItalic},
      {0xB48EAD, None, fsNone},
      {0xD8DEE9, None, fsNone},
      {0xECEFF4, 0xBF616A, fsBold},
      {0x81A1C1, None, fsBold},
      {0x88C0D0, None, fsBold},
      {0xB48EAD, None, fsNone},
      {0x4C566A, None, fsNone},
      {0xA3BE8C, None, fsNone},
      {0xEBCB8B, None, fsNone},
      {0xECEFF4, None, fsNone}}},
    {"Solarized dark",
     "Solarized dark base with balanced warm and cool syntax accents.",
     {0x002B36, 0x839496, 0x073642, 0x0B5361, 0xEEE8D5, 0x00252D, 0x586E75, 0x073642, 0x00252D, 0x586E75, 0x073642,
      0x586E75, 0x268BD2},
     {{0x586E75, None, fsItalic},
      {0x6C71C4, None, fsNone},
      {0x93A1A1, None, fsNone},
      {0xFDF6E3, 0xDC322F, fsBold},
      {0x268BD2, None, fsBold},
      {0xB58900, None, fsBold},
      {0xD33682, None, fsNone},
      {0x586E75, None, fsNone},
      {0x2AA198, None, fsNone},
      {0x859900, None, fsNone},
      {0xCB4B16, None, fsBold}}},
    {"Dracula",
     "Purple-gray dark theme with vivid pink, cyan and yellow tokens.",
     {0x282A36, 0xF8F8F2, 0x44475A, 0x44475A, 0xF8F8F2, 0x21222C, 0x6272A4, 0x44475A, 0x21222C, 0x6272A4, 0x44475A,
      0x6272A4, 0x8BE9FD},
     {{0x6272A4, None, fsItalic},
      {0xFF79C6, None, fsNone},
      {0xF8F8F2, None, fsNone},
      {0xF8F8F2, 0xFF5555, fsBold},
      {0xFF79C6, None, fsBold},
      {0x8BE9FD, None, fsBold},
      {0xBD93F9, None, fsNone},
      {0x44475A, None, fsNone},
      {0xF1FA8C, None, fsNone},
      {0xFFB86C, None, fsNone},
      {0xF8F8F2, None, fsNone}}},
    {"Monokai",
     "Classic dark olive background with saturated pink and yellow accents.",
     {0x272822, 0xF8F8F2, 0x3E3D32, 0x49483E, 0xF8F8F2, 0x1F201C, 0x75715E, 0x3E3D32, 0x1F201C, 0x75715E, 0x49483E,
      0x75715E, 0x66D9EF},
     {{0x75715E, None, fsItalic},
      {0xAE81FF, None, fsNone},
      {0xF8F8F2, None, fsNone},
      {0xFFFFFF, 0xF92672, fsBold},
      {0xF92672, None, fsBold},
      {0x66D9EF, None, fsBold},
      {0xAE81FF, None, fsNone},
      {0x49483E, None, fsNone},
      {0xE6DB74, None, fsNone},
      {0xA6E22E, None, fsNone},
      {0xF8F8F2, None, fsNone}}},
    {"Default light",
     "Clean light editor with familiar blue keywords and green comments.",
     {0xFFFFFF, 0x202020, 0xFFF6D8, 0xADD6FF, 0x000000, 0xF3F3F3, 0x606060, 0xFFFFFF, 0xE8E8E8, 0xBEBEBE, 0xD2D2D2,
      0x808080, 0x466496},
     {{0x008000, None, fsItalic},
      {0xAF00DB, None, fsNone},
      {0x202020, None, fsNone},
      {0xFFFFFF, 0xC42B1C, fsBold},
      {0x0000FF, None, fsBold},
      {0x795E26, None, fsBold},
      {0x098658, None, fsNone},
      {0xBEBEBE, None, fsNone},
      {0xA31515, None, fsNone},
      {0xA31515, None, fsNone},
      {0x202020, None, fsNone}}},
    {"Solarized light",
     "Warm cream background with the Solarized accent palette.",
     {0xFDF6E3, 0x657B83, 0xEEE8D5, 0xD7DFD0, 0x073642, 0xEEE8D5, 0x93A1A1, 0xFDF6E3, 0xEEE8D5, 0x93A1A1, 0xD3CDBC,
      0x839496, 0x268BD2},
     {{0x93A1A1, None, fsItalic},
      {0x6C71C4, None, fsNone},
      {0x657B83, None, fsNone},
      {0xFDF6E3, 0xDC322F, fsBold},
      {0x268BD2, None, fsBold},
      {0xB58900, None, fsBold},
      {0xD33682, None, fsNone},
      {0x93A1A1, None, fsNone},
      {0x2AA198, None, fsNone},
      {0x859900, None, fsNone},
      {0xCB4B16, None, fsBold}}},
    {"Warm paper",
     "Soft beige paper-like background for a less clinical light theme.",
     {0xF5EEDC, 0x3B3228, 0xEAE0C8, 0xD6C7A8, 0x2E261E, 0xE8DDC6, 0x6F604F, 0xF5EEDC, 0xE8DDC6, 0xBBAA8C, 0xD2C3A8,
      0x7A766B, 0x2F6F6D},
     {{0x7A766B, None, fsItalic},
      {0x7A3E9D, None, fsNone},
      {0x3B3228, None, fsNone},
      {0xFFFFFF, 0xA5362D, fsBold},
      {0x8B3A3A, None, fsBold},
      {0x2F6F6D, None, fsBold},
      {0x9B5D22, None, fsNone},
      {0xBBAA8C, None, fsNone},
      {0x4F7A3A, None, fsNone},
      {0xA05A2C, None, fsNone},
      {0x3B3228, None, fsNone}}},
};

// Entry i is scheme i + 10, so "One dark" is scheme 10 and "Mint paper" is scheme 29.
const TPatternSchemeRow PatternSchemes[] = {
    {"One dark",
     "Balanced charcoal theme inspired by modern Atom-style editors.",
     {0x282C34, 0xABB2BF, 0x2C313A, 0x3E4451, 0xFFFFFF, 0x21252B, 0x5C6370, 0x2D323B, 0x21252B, 0x494F5C, 0x3E4451,
      0x5C6370, 0x61AFEF},
     {0x707886, 0xC678DD, 0xABB2BF, 0xE06C75, 0xC678DD, 0x56B6C2, 0xD19A66, 0x98C379, 0xE5C07B, 0xABB2BF}},
    {"Tokyo night",
     "Deep indigo night palette with crisp blue and violet accents.",
     {0x1A1B26, 0xC0CAF5, 0x1F2335, 0x333D5F, 0xFFFFFF, 0x16161E, 0x565F89, 0x272B40, 0x16161E, 0x414868, 0x30354E,
      0x565F89, 0x7AA2F7},
     {0x6E78AA, 0xBB9AF7, 0xC0CAF5, 0xF7768E, 0x7AA2F7, 0x7DCFFF, 0xFF9E64, 0x9ECE6A, 0xE0AF68, 0x89DDFF}},
    {"Gruvbox dark",
     "Retro warm dark palette with earthy red, green and amber tones.",
     {0x282828, 0xEBDBB2, 0x3C3836, 0x504945, 0xFBF1C7, 0x1D2021, 0x928374, 0x3C3836, 0x1D2021, 0x665C54, 0x504945,
      0x928374, 0x83A598},
     {0x928374, 0xD3869B, 0xEBDBB2, 0xCC241D, 0xFB4934, 0x8EC07C, 0xD3869B, 0xB8BB26, 0xFABD2F, 0xEBDBB2}},
    {"Ayu mirage",
     "Muted blue-gray background with warm amber and cool cyan syntax.",
     {0x1F2430, 0xCBCCC6, 0x242A38, 0x343F52, 0xFFFFFF, 0x191D27, 0x5B616E, 0x2A3140, 0x191D27, 0x434B5B, 0x343F52,
      0x5B616E, 0x5FC8FA},
     {0x737987, 0xD2A6FF, 0xCBCCC6, 0xF07178, 0xFFAD5C, 0x5FC8FA, 0xD2A6FF, 0xD0E17D, 0xFFD580, 0xF2AE49}},
    {"Cobalt",
     "High-contrast royal blue editor with bright classic syntax colors.",
     {0x002240, 0xFFFFFF, 0x003059, 0x185279, 0xFFFFFF, 0x001A32, 0x74A7C5, 0x003764, 0x001A32, 0x2D5F82, 0x185279,
      0x74A7C5, 0x5FC8FF},
     {0x00CC66, 0xFF00FF, 0xFFFFFF, 0xDC2D41, 0xFF9D00, 0x5FC8FF, 0xFF628C, 0x3AD900, 0xFFD166, 0xFFFFFF}},
    {"Oceanic",
     "Cool ocean-gray palette with sea-green and coral accents.",
     {0x263238, 0xC3CCC6, 0x2D3B42, 0x364B56, 0xFFFFFF, 0x1E282D, 0x657B83, 0x314149, 0x1E282D, 0x4D6069, 0x364B56,
      0x657B83, 0x66BB6A},
     {0x738991, 0xC792EA, 0xC3CCC6, 0xEF5350, 0xC792EA, 0x66BB6A, 0xF78C6C, 0x99C794, 0xFFCB6B, 0x89DDFF}},
    {"Palenight",
     "Soft violet-blue night palette with pastel syntax accents.",
     {0x292D3E, 0xA6ACCD, 0x2F3345, 0x3E445F, 0xFFFFFF, 0x212432, 0x697098, 0x33384D, 0x212432, 0x4D536F, 0x3E445F,
      0x697098, 0x89DDFF},
     {0x7D84AF, 0xC792EA, 0xA6ACCD, 0xF07178, 0xC792EA, 0x89DDFF, 0xF78C6C, 0xC3E88D, 0xFFCB6B, 0xA6ACCD}},
    {"Rose pine",
     "Elegant near-black rose palette with muted gold and foam accents.",
     {0x191724, 0xE0DEF4, 0x1F1D2E, 0x403D52, 0xF6F2FF, 0x14121D, 0x6E6A86, 0x282537, 0x14121D, 0x524F69, 0x403D52,
      0x6E6A86, 0x9CCFD8},
     {0x6E6A86, 0xC4A7E7, 0xE0DEF4, 0xEB6F92, 0xEB6F92, 0x9CCFD8, 0xF6C177, 0x9CCFD8, 0xEBBCBA, 0xE0DEF4}},
    {"Night owl",
     "Very dark navy theme optimized for bright cyan and blue tokens.",
     {0x011627, 0xD6DEEB, 0x042235, 0x1D3B53, 0xFFFFFF, 0x00111E, 0x637777, 0x082B41, 0x00111E, 0x2A485C, 0x1D3B53,
      0x637777, 0x82AAFF},
     {0x637777, 0xC792EA, 0xD6DEEB, 0xEF5350, 0x82AAFF, 0x7FDBCA, 0xF78C6C, 0xADDB67, 0xFFCB6B, 0xC7DEFF}},
    {"Material dark",
     "Neutral material-style dark theme with blue and mint accents.",
     {0x212121, 0xEEEEEE, 0x303030, 0x3A4956, 0xFFFFFF, 0x1B1B1B, 0x757575, 0x2F2F2F, 0x1B1B1B, 0x484848, 0x3A3A3A,
      0x757575, 0x569CD6},
     {0x6A9955, 0xC586C0, 0xEEEEEE, 0xD32F2F, 0xC586C0, 0x569CD6, 0xB5CEA8, 0xCE9178, 0xD7BA7D, 0xEEEEEE}},
    {"Cyber neon",
     "Dark cyberpunk palette with electric cyan, pink and violet.",
     {0x0A0818, 0xE1F0FF, 0x130F2D, 0x322355, 0xFFFFFF, 0x060511, 0x6E6491, 0x1C143A, 0x060511, 0x48376E, 0x322355,
      0x6E6491, 0x00EEFF},
     {0x647891, 0xFF9F43, 0xE1F0FF, 0xFF2D55, 0xFF2D95, 0x00EEFF, 0xB967FF, 0x63FF9C, 0xFFD460, 0x00EEFF}},
    {"Forest night",
     "Deep green woodland palette with moss and copper accents.",
     {0x13201C, 0xCFDED3, 0x1B2D26, 0x2A483B, 0xF5FFF8, 0x0E1915, 0x5A7363, 0x1F332B, 0x0E1915, 0x3A5346, 0x2A483B,
      0x5A7363, 0x6EBE8C},
     {0x5A7363, 0xBE82B4, 0xCFDED3, 0xBE4141, 0x6EBE8C, 0x6CB4BE, 0xDCAA64, 0xA0C36E, 0xE2B86E, 0xCFDED3}},
    {"Ember dark",
     "Warm charcoal-brown theme with ember red and amber highlights.",
     {0x231816, 0xEBD7C9, 0x32201C, 0x523027, 0xFFF5EB, 0x1B1211, 0x7D6255, 0x37221D, 0x1B1211, 0x5C3F34, 0x462D26,
      0x7D6255, 0xEF6950},
     {0x7D6255, 0xC782B4, 0xEBD7C9, 0xCD4137, 0xEF6950, 0xF4A261, 0xDC8C6E, 0xB1C978, 0xEBB269, 0xEBD7C9}},
    {"Slate teal",
     "Desaturated slate background with restrained teal syntax colors.",
     {0x1D252B, 0xD2DCDC, 0x253038, 0x334B52, 0xFAFFFF, 0x171E23, 0x687B80, 0x2B3840, 0x171E23, 0x4A5B62, 0x33434A,
      0x687B80, 0x5AAAB4},
     {0x687B80, 0xB48CD2, 0xD2DCDC, 0xCD4B4B, 0x5AAAB4, 0x6ED2BE, 0xDCAA64, 0xA0C896, 0xDCA564, 0xD2DCDC}},
    {"Catppuccin mocha",
     "Creamy dark pastel palette with mauve, sky and green accents.",
     {0x1E1E2E, 0xCDD6F4, 0x28283C, 0x45475A, 0xFFFFFF, 0x181825, 0x6C7086, 0x313244, 0x181825, 0x4C4F69, 0x45475A,
      0x6C7086, 0x89DCEB},
     {0x6C7086, 0xCBA6F7, 0xCDD6F4, 0xF38BA8, 0xCBA6F7, 0x89DCEB, 0xFAB387, 0xA6E3A1, 0xF9E2AF, 0xCDD6F4}},
    {"GitHub light",
     "Crisp white theme with familiar GitHub-like semantic colors.",
     {0xFFFFFF, 0x24292F, 0xF6F8FA, 0xADD6FF, 0x000000, 0xF6F8FA, 0x6A737D, 0xFFFFFF, 0xEAEEF2, 0xD0D7DE, 0xDCE1E6,
      0x6A737D, 0x0969DA},
     {0x6A737D, 0x8250DF, 0x24292F, 0xCF222E, 0xCF222E, 0x0969DA, 0x0550AE, 0x0A3069, 0x116329, 0x24292F}},
    {"Quiet light",
     "Low-glare neutral light theme for long editing sessions.",
     {0xF5F5F5, 0x333333, 0xEBEBEB, 0xC4DCFF, 0x141414, 0xEEEEEE, 0x787878, 0xFAFAFA, 0xE8E8E8, 0xBEBEBE, 0xD2D2D2,
      0x828282, 0x4B6EAF},
     {0x7D7D7D, 0x805096, 0x333333, 0xBE3737, 0x4B6EAF, 0x3C8C8C, 0xA06428, 0x448246, 0x965A2D, 0x505050}},
    {"Gruvbox light",
     "Warm retro cream theme with earthy syntax colors.",
     {0xFBF1C7, 0x3C3836, 0xEBDBB2, 0xD5C4A1, 0x282828, 0xF2E5BC, 0x928374, 0xFBF1C7, 0xEBDBB2, 0xBEAE8C, 0xD5C4A1,
      0x928374, 0x427B58},
     {0x928374, 0xB16286, 0x3C3836, 0x9D0006, 0x9D0006, 0x427B58, 0xB16286, 0x79740E, 0xB57614, 0x3C3836}},
    {"Lavender mist",
     "Gentle lavender-tinted light theme with plum and teal accents.",
     {0xF7F5FC, 0x37314B, 0xEDE9F7, 0xD0C5EB, 0x201C2D, 0xEFECF7, 0x7E7596, 0xFAF9FD, 0xEBE6F4, 0xBEB5D2, 0xDAD3E7,
      0x7E7596, 0x6F42C1},
     {0x7E7596, 0x8959A8, 0x37314B, 0xB43750, 0x6F42C1, 0x2D7D96, 0xB7496E, 0x498255, 0xAD6832, 0x37314B}},
    {"Mint paper",
     "Fresh pale mint background with calm green and blue syntax.",
     {0xF0F9F5, 0x274036, 0xE2F2EA, 0xBCE2D3, 0x183027, 0xE6F3ED, 0x668778, 0xF5FCF8, 0xE1EFE8, 0xAACDBC, 0xC8E1D4,
      0x668778, 0x15785F},
     {0x668778, 0x8255A0, 0x274036, 0xB93C3C, 0x15785F, 0x277DA0, 0xB45F41, 0x4B8755, 0xAA732D, 0x274036}},

};

// Index of the first scheme taken from PatternSchemes; every index below it, except 0, comes from
// FullSchemes.
constexpr int FirstPatternScheme = 10;
// Schemes 1 to 9 need exactly nine full rows.
static_assert(std::size(FullSchemes) == FirstPatternScheme - 1);
// Ten leading schemes plus twenty pattern rows must equal SchemeCount.
static_assert(FirstPatternScheme + std::size(PatternSchemes) == SchemeCount);

// Arguments come in the order foreground, style, background, which differs from the field order of
// TQNTokenColorStyle. The defaults give a regular token with no background.
TQNTokenColorStyle Token(int Foreground, unsigned Style = fsNone, int Background = None)
{
    return {Rgb(Foreground), Rgb(Background), Style};
}

// The starting point of every scheme.
TQNEditorColorScheme BaseScheme()
{
    // Every colour set here is overwritten by FullScheme, PatternScheme and
    // CaptureDefaultDarkScheme, so these values only last in scheme 0 before a capture.
    // ActiveLineBackground is not set here and keeps the struct's own default.
    TQNEditorColorScheme s;
    s.EditorBackground = System(QPalette::Base);
    s.EditorForeground = System(QPalette::Text);
    s.SelectionBackground = System(QPalette::Highlight);
    s.SelectionForeground = System(QPalette::HighlightedText);
    s.GutterBackground = System(QPalette::Button);
    s.GutterGradientStart = System(QPalette::Button);
    s.GutterGradientEnd = System(QPalette::Button);
    s.GutterForeground = System(QPalette::Text);
    s.RightEdgeColor = Rgb(0xC0C0C0);
    s.IndentGuideColor = Rgb(0xA0A0A4);
    s.CollapsedLineColor = Rgb(0x808080);
    s.FolderBarLinesColor = Rgb(0x808080);
    s.CommentToken = Token(0x008000, fsItalic);
    s.DirectiveToken = Token(0x800080);
    // Identifiers and symbols follow the system text colour rather than a fixed RGB, so they stay
    // readable on the system Base background.
    s.IdentifierToken = {System(QPalette::Text), QColor(), fsNone};
    // Invalid tokens are bold white on pure red.
    s.InvalidToken = Token(0xFFFFFF, fsBold, 0xFF0000);
    s.KeywordToken = Token(0x0000FF, fsBold);
    s.Keyword2Token = Token(0x000080, fsBold);
    s.NumberToken = Token(0x008080);
    s.SpaceToken = Token(0x808080);
    s.StringToken = Token(0x800000);
    s.SingleStringToken = Token(0x808000);
    s.SymbolToken = {System(QPalette::Text), QColor(), fsNone};
    return s;
}

// Copies all 13 row values through Rgb; a None in the row would leave that colour invalid.
void SetEditorColors(TQNEditorColorScheme& s, const TEditorRow& e)
{
    s.EditorBackground = Rgb(e.Back);
    s.EditorForeground = Rgb(e.Fore);
    s.ActiveLineBackground = Rgb(e.ActiveLine);
    s.SelectionBackground = Rgb(e.SelectionBack);
    s.SelectionForeground = Rgb(e.SelectionFore);
    s.GutterBackground = Rgb(e.GutterBack);
    s.GutterForeground = Rgb(e.GutterFore);
    s.GutterGradientStart = Rgb(e.GradientStart);
    s.GutterGradientEnd = Rgb(e.GradientEnd);
    s.RightEdgeColor = Rgb(e.RightEdge);
    s.IndentGuideColor = Rgb(e.IndentGuide);
    s.CollapsedLineColor = Rgb(e.CollapsedLine);
    s.FolderBarLinesColor = Rgb(e.FolderBar);
}

// The token styles in the highlighter's attribute pairing order.
std::array<TQNTokenColorStyle*, 11> TokensOf(TQNEditorColorScheme& s)
{
    // Index i here, in AttributesOf and in TFullSchemeRow::Tokens all name the same token.
    // Reordering one list without the others would give each token another token's style.
    return {&s.CommentToken, &s.DirectiveToken,    &s.IdentifierToken, &s.InvalidToken,
            &s.KeywordToken, &s.Keyword2Token,     &s.NumberToken,     &s.SpaceToken,
            &s.StringToken,  &s.SingleStringToken, &s.SymbolToken};
}

std::array<TQNHighlighterAttribute*, 11> AttributesOf(const TQNUnrealScriptHighlighter& h)
{
    // Pointers as the highlighter returns them. CaptureDefaultDarkScheme treats a null attribute
    // as an empty style.
    return {h.CommentAttri(), h.DirecAttri(), h.IdentifierAttri(), h.InvalidAttri(),      h.KeyAttri(),   h.Key2Attri(),
            h.NumberAttri(),  h.SpaceAttri(), h.StringAttri(),     h.SingleStringAttri(), h.SymbolAttri()};
}

// Builds schemes 1 to 9 from one row.
TQNEditorColorScheme FullScheme(const TFullSchemeRow& Row)
{
    TQNEditorColorScheme s = BaseScheme();
    s.Name = QString::fromLatin1(Row.Name);
    s.Description = QString::fromLatin1(Row.Description);
    SetEditorColors(s, Row.Editor);
    const auto tokens = TokensOf(s);
    // Copies row token i into scheme token i. For "Midnight blue", i = 3 is the invalid token:
    // 0xFFFFFF foreground, 0xB42D3C background, bold.
    for (std::size_t i = 0; i < tokens.size(); ++i)
        *tokens[i] = Token(Row.Tokens[i].Foreground, Row.Tokens[i].Style, Row.Tokens[i].Background);
    return s;
}

// Builds schemes 10 to 29 from one row, expanding the shared pattern.
TQNEditorColorScheme PatternScheme(const TPatternSchemeRow& Row)
{
    TQNEditorColorScheme s = BaseScheme();
    s.Name = QString::fromLatin1(Row.Name);
    s.Description = QString::fromLatin1(Row.Description);
    SetEditorColors(s, Row.Editor);
    const auto& t = Row.Tokens;
    // The four indices skipped between t[0] and t[9] are the fixed parts: t[3] is only a
    // background, and there is no space entry.
    s.CommentToken = Token(t[0], fsItalic);
    s.DirectiveToken = Token(t[1]);
    s.IdentifierToken = Token(t[2]);
    // For "One dark", t[3] = 0xE06C75 gives bold white text on that colour.
    s.InvalidToken = Token(0xFFFFFF, fsBold, t[3]);
    s.KeywordToken = Token(t[4], fsBold);
    s.Keyword2Token = Token(t[5], fsBold);
    s.NumberToken = Token(t[6]);
    // The space token takes the row's indent-guide colour, so in "One dark" it becomes 0x3E4451.
    // From here on, t[7..9] fill string, single-quoted string and symbol.
    s.SpaceToken = Token(Row.Editor.IndentGuide);
    s.StringToken = Token(t[7]);
    s.SingleStringToken = Token(t[8]);
    s.SymbolToken = Token(t[9]);
    return s;
}

// Scheme 0 as captured from the main window's template editor; lives until the program ends.
std::optional<TQNEditorColorScheme>& CapturedDefaultDark()
{
    // Empty until CaptureDefaultDarkScheme succeeds; nothing in this file resets it, so the first
    // capture is kept from then on.
    static std::optional<TQNEditorColorScheme> scheme;
    return scheme;
}

// Scheme 0 before any capture: the system-palette base under the default-dark name and
// description.
TQNEditorColorScheme DefaultDarkBase()
{
    TQNEditorColorScheme s = BaseScheme();
    s.Name = DefaultDarkName;
    s.Description = DefaultDarkDescription;
    return s;
}

} // namespace

int GetEditorColorSchemeCount()
{
    return SchemeCount;
}

// Any index outside 0 to 29 falls back to 0. For example, 30 becomes 0, and so does the -1 that
// FindEditorColorSchemeIndex returns for an unknown name.
int NormalizeEditorColorSchemeIndex(int SchemeIndex)
{
    return SchemeIndex >= 0 && SchemeIndex < SchemeCount ? SchemeIndex : 0;
}

TQNEditorColorScheme GetEditorColorScheme(int SchemeIndex)
{
    const int index = NormalizeEditorColorSchemeIndex(SchemeIndex);
    // Before a capture this gives the system-palette base, not dark colours.
    if (index == 0)
        return CapturedDefaultDark() ? *CapturedDefaultDark() : DefaultDarkBase();
    // Indices 1 to 9 map to FullSchemes[index - 1]. Index 10 maps to PatternSchemes[0] and 29 to
    // PatternSchemes[19].
    if (index < FirstPatternScheme)
        return FullScheme(FullSchemes[index - 1]);
    return PatternScheme(PatternSchemes[index - FirstPatternScheme]);
}

// Reads the name straight from the tables, without building a scheme or touching the palette.
QString GetEditorColorSchemeName(int SchemeIndex)
{
    const int index = NormalizeEditorColorSchemeIndex(SchemeIndex);
    if (index == 0)
        return DefaultDarkName;
    return QString::fromLatin1(index < FirstPatternScheme ? FullSchemes[index - 1].Name
                                                          : PatternSchemes[index - FirstPatternScheme].Name);
}

// Reads the description from the tables like the name, with the fixed text for scheme 0.
QString GetEditorColorSchemeDescription(int SchemeIndex)
{
    const int index = NormalizeEditorColorSchemeIndex(SchemeIndex);
    if (index == 0)
        return DefaultDarkDescription;
    return QString::fromLatin1(index < FirstPatternScheme ? FullSchemes[index - 1].Description
                                                          : PatternSchemes[index - FirstPatternScheme].Description);
}

int FindEditorColorSchemeIndex(const QString& SchemeName)
{
    // Leading and trailing blanks are ignored and the match is case-insensitive, so " nord " gives
    // 3.
    const QString name = SchemeName.trimmed();
    for (int i = 0; i < SchemeCount; ++i) {
        // Scans from 0, so with duplicate names the lowest index wins.
        if (GetEditorColorSchemeName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // No match; the Get functions would turn this -1 into scheme 0.
    return -1;
}

// Records the editor's current colours as scheme 0. To be useful, it has to run before any scheme
// is applied to that editor.
void CaptureDefaultDarkScheme(const TQNCodeEditor* AEditor, const TQNHighlighterBase* AHighlighter)
{
    // Only an UnrealScript highlighter can be captured; any other type, or none, leaves scheme 0
    // as it is.
    const auto* highlighter = dynamic_cast<const TQNUnrealScriptHighlighter*>(AHighlighter);
    // An earlier capture wins, so later editors never change scheme 0.
    if (CapturedDefaultDark() || !AEditor || !highlighter)
        return;
    TQNEditorColorScheme s = DefaultDarkBase();
    // Editor foreground and background come from their own getters, and the other twelve colours
    // come from the scheme-colour block.
    const TQNEditorSchemeColors& c = AEditor->SchemeColors();
    s.EditorBackground = AEditor->EditorBackgroundColor();
    s.EditorForeground = AEditor->EditorTextColor();
    s.ActiveLineBackground = c.ActiveLine;
    s.SelectionBackground = c.SelectionBackground;
    s.SelectionForeground = c.SelectionForeground;
    s.GutterBackground = c.GutterBackground;
    s.GutterForeground = c.GutterForeground;
    s.GutterGradientStart = c.GutterGradientStart;
    s.GutterGradientEnd = c.GutterGradientEnd;
    s.RightEdgeColor = c.RightEdge;
    s.IndentGuideColor = c.IndentGuide;
    s.CollapsedLineColor = c.CollapsedLine;
    s.FolderBarLinesColor = c.FolderBarLines;
    const auto tokens = TokensOf(s);
    const auto attributes = AttributesOf(*highlighter);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // A missing attribute is stored as a default-constructed style.
        const TQNHighlighterAttribute* attr = attributes[i];
        *tokens[i] =
            attr ? TQNTokenColorStyle{attr->Foreground(), attr->Background(), attr->Style()} : TQNTokenColorStyle{};
    }
    // From now on GetEditorColorScheme(0) returns this copy.
    CapturedDefaultDark() = s;
}

void ApplyEditorColorScheme(TQNCodeEditor* AEditor, TQNHighlighterBase* AHighlighter, int SchemeIndex)
{
    // Must come before the scheme is written. Otherwise the first apply would capture the scheme
    // it had just set instead of the editor's original colours.
    CaptureDefaultDarkScheme(AEditor, AHighlighter);
    // Built after the capture, so choosing 0 on the first apply restores exactly what was
    // captured.
    TQNEditorColorScheme s = GetEditorColorScheme(SchemeIndex);
    // Without an editor only the highlighter is restyled.
    if (AEditor) {
        // Foreground is passed before background.
        AEditor->SetEditorColors(s.EditorForeground, s.EditorBackground);
        // Filled completely from the scheme before one SetSchemeColors call.
        TQNEditorSchemeColors c;
        c.ActiveLine = s.ActiveLineBackground;
        c.SelectionBackground = s.SelectionBackground;
        c.SelectionForeground = s.SelectionForeground;
        c.GutterBackground = s.GutterBackground;
        c.GutterForeground = s.GutterForeground;
        c.GutterGradientStart = s.GutterGradientStart;
        c.GutterGradientEnd = s.GutterGradientEnd;
        c.RightEdge = s.RightEdgeColor;
        c.IndentGuide = s.IndentGuideColor;
        c.CollapsedLine = s.CollapsedLineColor;
        c.FolderBarLines = s.FolderBarLinesColor;
        AEditor->SetSchemeColors(c);
    }
    // Highlighters of any other type keep their attributes unchanged.
    if (auto* highlighter = dynamic_cast<TQNUnrealScriptHighlighter*>(AHighlighter)) {
        const auto tokens = TokensOf(s);
        const auto attributes = AttributesOf(*highlighter);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            // Foreground, background and style are copied for each of the 11 pairs, in the order
            // TokensOf and AttributesOf share.
            attributes[i]->SetForeground(tokens[i]->Foreground);
            attributes[i]->SetBackground(tokens[i]->Background);
            attributes[i]->SetStyle(tokens[i]->Style);
        }
    }
    // Repaints the viewport so the new colours appear without waiting for another change.
    if (AEditor)
        AEditor->viewport()->update();
}

// A null editor is ignored.
void SetEditorLigatures(TQNCodeEditor* AEditor, bool bEnabled)
{
    if (AEditor)
        AEditor->SetLigatures(bEnabled);
}

bool EditorLigaturesEnabled(const TQNCodeEditor* AEditor)
{
    // False when there is no editor.
    return AEditor && AEditor->Ligatures();
}
