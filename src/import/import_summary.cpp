/*
 * Builds the whole Portuguese text in one string and returns it, printing nothing and leaving the
 * counts as they are. The first three lines appear for every import, zeros included; the three
 * after them only when their count is above zero.
 */
#include "import/import_summary.h"

#include "import/site_means.h"

namespace talvoren {

namespace {

std::string counted(long count, const char* one, const char* many)
{
    // Only exactly 1 takes the singular, so 0 gives "0 linhas lidas".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string importSummary(const ImportCounts& counts, long collections, const std::string& tableFile,
                          const std::string& newFile)
{
    std::string text = "Importação de " + tableFile + ": " + counted(counts.rowsRead, "linha lida", "linhas lidas") +
                       "; " + counted(counts.siteMeans, "média de sítio", "médias de sítio") + " em " +
                       counted(collections, "coleção", "coleções") +
                       (newFile.empty() ? std::string(", nada gravado") : " gravadas em " + newFile) + ".\n";
    text += "  Sítios em coordenadas geográficas: " + std::to_string(counts.geographicSites) +
            "; com correção de mergulho: " + std::to_string(counts.tiltCorrectedSites) + ".\n";
    // A row falls under one reason at most. These five and the means written add up to the rows
    // read, except for rows chosen at sites without a position, which are reported by site below.
    text += "  Linhas deixadas de fora: " + std::to_string(counts.withoutDirection) + " sem direção, " +
            std::to_string(counts.otherTilt) + " de outra correção de mergulho, " +
            std::to_string(counts.markedBad) + " marcadas como ruins (b), " + std::to_string(counts.repeated) +
            " repetidas, " + std::to_string(counts.badValue) + " com valor que não se pode importar.\n";
    if (counts.sitesWithoutPositionCount > 0) {
        text += "  " + counted(counts.sitesWithoutPositionCount, "sítio sem posição, deixado de fora:",
                               "sítios sem posição, deixados de fora:");
        for (std::size_t k = 0; k < counts.sitesWithoutPosition.size(); ++k)
            text += (k == 0 ? " " : ", ") + counts.sitesWithoutPosition[k];
        // The name list stops at namedSitesWithoutPosition while the count goes on: 13 such sites
        // give ten names, then " e mais 3".
        const long unnamed = counts.sitesWithoutPositionCount - static_cast<long>(counts.sitesWithoutPosition.size());
        if (unnamed > 0)
            text += " e mais " + std::to_string(unnamed);
        text += ".\n";
    }
    // Counted by the empty cell, so a table's own alpha95 of 0 is not reported here.
    if (counts.meansWithoutAlpha95 > 0)
        text += "  " + counted(counts.meansWithoutAlpha95, "média sem alpha95, gravada", "médias sem alpha95, gravadas") +
                " com alpha95 0.\n";
    // The second verb follows the counted words and needs its own test for 1.
    if (counts.meansNamedBySite > 0)
        text += "  " + counted(counts.meansNamedBySite, "média sem amostras na tabela tem", "médias sem amostras na tabela têm") +
                " por lista o nome do sítio e " + (counts.meansNamedBySite == 1 ? "mostra" : "mostram") +
                " uma amostra.\n";
    return text;
}

} // namespace talvoren
