#include "import/imported_data_file.h"

#include <array>
#include <charconv>

#include "import/site_means.h"
#include "text/number_text.h"

namespace talvoren {

namespace {

constexpr std::size_t pieceSize = std::size_t{1} << 20;

void appendSiteLine(std::string& text, float number, const ImportedSite& site)
{
    text += "\"SIT\"";
    appendNumberItemText(text, number);
    text += "0,0,0 ";
    text += dataNumberText(site.lat);
    text += ",0,0 ";
    text += dataNumberText(site.lon);
    text += ",0,0 0,0\r\n";
}

} // namespace

std::string dataNumberText(float value)
{
    std::array<char, 64> buffer{};
    // A minus sign never gives a negative zero when the text is read.
    const float written = value == 0.0f ? 0.0f : value;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), written, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

void writeImportedDataFile(const ImportedTable& table, const std::string& tableName,
                           const std::function<void(std::string_view)>& out)
{
    std::string text;
    for (std::size_t k = 0; k < table.collections.size(); ++k) {
        const ImportedCollection& collection = table.collections[k];
        const auto heading = static_cast<float>(100 * (k + 1 + 9));
        appendSiteLine(text, heading, collection.sites.front());
        text += "\"COL\" \"" + collection.title + "\" 0 \"" + tableName + "\"\r\n";
        float number = heading;
        for (const ImportedSite& site : collection.sites) {
            text += "\"REM\" site " + site.name + (site.tiltCorrected ? "\ttilt-corrected\r\n" : "\tgeographic\r\n");
            appendSiteLine(text, ++number, site);
            for (const ImportedMean& mean : site.means) {
                text += "\"MED\" ";
                text += dataNumberText(mean.declination);
                text += ',';
                text += dataNumberText(mean.inclination);
                text += ',';
                text += dataNumberText(mean.alpha95);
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
