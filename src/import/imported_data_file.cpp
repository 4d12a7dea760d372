#include "import/imported_data_file.h"

#include <array>
#include <charconv>

#include "import/site_means.h"
#include "text/number_text.h"
#include "text/shortest_text.h"

namespace talvoren {

namespace {

constexpr std::size_t pieceSize = std::size_t{1} << 20;

// dataNumberText's text without a string of its own. The whole tenths
// that directions and most alpha95 values are take the short route, which
// gives the same text as the fixed form for them (a unit test compares
// them), unless plainRoutes is set: 11 % of the import went to the fixed
// form of std::to_chars.
void appendDataNumberText(std::string& text, float value, bool plainRoutes)
{
    // A minus sign never gives a negative zero when the text is read.
    const float written = value == 0.0f ? 0.0f : value;
    std::array<char, 64> buffer{};
    char* end = plainRoutes ? nullptr : putWholeTenthsText(buffer.data(), written);
    if (end == nullptr)
        end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), written, std::chars_format::fixed).ptr;
    text.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void appendSiteLine(std::string& text, float number, const ImportedSite& site, bool plainRoutes)
{
    text += "\"SIT\"";
    appendNumberItemText(text, number);
    text += "0,0,0 ";
    appendDataNumberText(text, site.lat, plainRoutes);
    text += ",0,0 ";
    appendDataNumberText(text, site.lon, plainRoutes);
    text += ",0,0 0,0\r\n";
}

} // namespace

std::string dataNumberText(float value, bool plainRoutes)
{
    std::string text;
    appendDataNumberText(text, value, plainRoutes);
    return text;
}

void writeImportedDataFile(const ImportedTable& table, const std::string& tableName, bool plainRoutes,
                           const std::function<void(std::string_view)>& out)
{
    std::string text;
    text.reserve(pieceSize + (pieceSize >> 4));
    for (std::size_t k = 0; k < table.collections.size(); ++k) {
        const ImportedCollection& collection = table.collections[k];
        const auto heading = static_cast<float>(100 * (k + 1 + 9));
        appendSiteLine(text, heading, collection.sites.front(), plainRoutes);
        text += "\"COL\" \"";
        text += collection.title;
        text += "\" 0 \"";
        text += tableName;
        text += "\"\r\n";
        float number = heading;
        for (const ImportedSite& site : collection.sites) {
            text += "\"REM\" site ";
            text += site.name;
            text += site.tiltCorrected ? "\ttilt-corrected\r\n" : "\tgeographic\r\n";
            appendSiteLine(text, ++number, site, plainRoutes);
            for (const ImportedMean& mean : site.means) {
                text += "\"MED\" ";
                appendDataNumberText(text, mean.declination, plainRoutes);
                text += ',';
                appendDataNumberText(text, mean.inclination, plainRoutes);
                text += ',';
                appendDataNumberText(text, mean.alpha95, plainRoutes);
                text += ",\"";
                text += mean.samples;
                text += "\"\r\n";
            }
        }
        if (text.size() >= pieceSize) {
            out(text);
            text.clear();
        }
    }
    out(text);
}

} // namespace talvoren
