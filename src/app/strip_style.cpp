/*
 * Turns settings into pixel sizes and the window's style sheet. Caption and button sizes go into
 * the sheet as whole pixels, while the artist and title sizes are returned as reals and have no
 * rule in it. The functions keep no state, so a changed setting takes effect only when the caller
 * computes and applies the results again.
 */
#include "strip_style.h"

#include <algorithm>

namespace nowstrip {

namespace {

// A family name is quoted in the style sheet; escape what would end the quote early.
QString quoted_family(QString family) {
    // Backslashes go first: done second, this would double the ones added before quotes. The name
    // a'b becomes 'a\'b'.
    family.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    family.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + family + QLatin1Char('\'');
}

} // namespace

int scaled(int base, double scale) {
    // The cast drops the fraction: 36 at 1.3 is 46.8 and gives 46, not 47.
    return static_cast<int>(base * scale);
}

int font_pixels(int base, double scale) {
    // A base of 24 at 0.04 truncates to 0 and is raised to 1.
    return std::max(1, scaled(base, scale));
}

double artist_size(const SettingsRecord& settings) {
    // Both factors multiply before any truncation: 24 at 1.5 and 0.5 gives 18.0.
    return BASE_ARTIST_SIZE * setting_real(settings, SCALE_KEY) *
           setting_real(settings, ARTIST_SCALE_KEY);
}

double title_size(const SettingsRecord& settings) {
    return BASE_TITLE_SIZE * setting_real(settings, SCALE_KEY) *
           setting_real(settings, TITLE_SCALE_KEY);
}

// A style sheet writes the namespace separator "::" as "--". The colour goes in unquoted, so it
// must already be in style sheet form.
QString strip_style_sheet(const QString& family, const QString& color, int caption_px,
                          int button_px) {
    // The arguments are put in in one pass: a family holding "%1" stays as it is.
    return QStringLiteral("QWidget {\n"
                          "    font-family: %1;\n"
                          "}\n"
                          "nowstrip--ShadowLabel#status {\n"
                          "    color: %2;\n"
                          "    font-size: %3px;\n"
                          "}\n"
                          "nowstrip--ShadowButton {\n"
                          "    background: rgba(0,0,0,0.01);\n"
                          "    border: none;\n"
                          "    color: %2;\n"
                          "    font-size: %4px;\n"
                          "    font-weight: 700;\n"
                          "    padding: 5px;\n"
                          "}\n"
                          "nowstrip--ShadowButton:hover {\n"
                          "    color: %2;\n"
                          "    opacity: 0.7;\n"
                          "}\n"
                          "nowstrip--MediaWidget > QFrame#line {\n"
                          "    background: %2;\n"
                          "    border: none;\n"
                          "    min-width: 2px;\n"
                          "    max-width: 2px;\n"
                          "}\n")
        .arg(quoted_family(family), color, QString::number(caption_px), QString::number(button_px));
}

} // namespace nowstrip
