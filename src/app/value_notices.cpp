/*
 * Keeps one running tally for each kind of finding and turns the tallies into sentences for the
 * user. The two tally functions pass a record's findings, with its line and tag, to
 * FindingTally::add, which sums the counts and keeps only the first place. valueNotices then
 * writes one sentence for each tally above zero. Records have to be tallied in file order, because
 * the first one added is reported as the first in the file.
 */
#include "app/value_notices.h"

#include <string_view>

#include "text/number_text.h"
#include "results/results_store.h"

namespace talvoren {

void FindingTally::add(int found, long line, const char* tag, ItemValue item)
{
    // A record without findings must leave here, or it would be kept as the first place although
    // nothing was found in it.
    if (found == 0)
        return;
    if (count == 0) {
        firstLine = line;
        // Only the pointer is kept, so the tag has to outlive the tally; the callers here pass
        // string literals.
        firstTag = tag;
        first = item;
    }
    count += found;
}

void tallySiteFindings(ValueFindings& findings, const SiteFindings& site, long line)
{
    // The 0 only fills the value field: the notice for this kind names the item and prints no
    // value.
    findings.notPlain.add(site.notPlain.count, line, "SIT", ItemValue{site.notPlain.firstItem, 0});
    findings.outOfRange.add(site.outOfRange.count, line, "SIT", site.outOfRange.first);
    // This finding is a yes or no, so a record adds at most 1; item 1 is the site number.
    findings.unwritableNumber.add(site.unwritableNumber ? 1 : 0, line, "SIT", ItemValue{1, 0});
}

void tallySiteMeanFindings(ValueFindings& findings, const RecordFindings& siteMean, long line)
{
    findings.notPlain.add(siteMean.notPlain.count, line, "MED", ItemValue{siteMean.notPlain.firstItem, 0});
    findings.outOfRange.add(siteMean.outOfRange.count, line, "MED", siteMean.outOfRange.first);
}

namespace {

// What an item of a SIT or MED record holds, as the notices name it. The
// latitude that is out of range is the coordinate of items 5 to 7.
std::string_view itemName(std::string_view tag, int item, bool asValue)
{
    // Items are numbered from 1, so an empty name fills index 0. A number outside the table gives
    // an empty name instead of a read past its end.
    if (tag == "MED") {
        constexpr std::string_view names[] = {"", "declinação", "inclinação", "alfa95"};
        return item >= 1 && item <= 3 ? names[item] : "";
    }
    // Item 5 goes by two names: "graus da latitude" when its text is meant, "latitude" when the
    // value as a whole is.
    if (asValue && item == 5)
        return "latitude";
    constexpr std::string_view names[] = {"",
                                          "número do sítio",
                                          "dia",
                                          "mês",
                                          "ano",
                                          "graus da latitude",
                                          "minutos da latitude",
                                          "segundos da latitude",
                                          "graus da longitude",
                                          "minutos da longitude",
                                          "segundos da longitude",
                                          "valor 11",
                                          "valor 12"};
    return item >= 1 && item <= 12 ? names[item] : "";
}

std::string whereFirst(const FindingTally& tally, bool asValue)
{
    return "linha " + std::to_string(tally.firstLine) + ", item " + std::to_string(tally.first.item) +
           " do registro " + tally.firstTag + " (" + std::string(itemName(tally.firstTag, tally.first.item, asValue)) +
           ")";
}

std::string notPlainNotice(const FindingTally& tally, const std::string& dataFileName)
{
    const bool one = tally.count == 1;
    return "Aviso: " + std::to_string(tally.count) + (one ? " número" : " números") +
           " dos registros SIT e MED de " + dataFileName + (one ? " não está escrito" : " não estão escritos") +
           " como número decimal simples (sinal, algarismos com no máximo um ponto e, se houver, expoente E ou D"
           " com algarismos); o primeiro está na " + whereFirst(tally, false) +
           ". Foram lidos pelas regras do formato: um item vazio ou sem algarismos vale 0, e a leitura para no"
           " primeiro caractere que não continua o número. Confira esses valores.";
}

std::string outOfRangeNotice(const FindingTally& tally, const std::string& dataFileName, bool plainRoutes)
{
    const bool one = tally.count == 1;
    return "Aviso: " + std::to_string(tally.count) + (one ? " valor" : " valores") + " dos registros SIT e MED de " +
           dataFileName + (one ? " está" : " estão") +
           " fora da faixa (inclinação e latitude de -90 a 90, alfa95 de 0 a 180, minutos e segundos de 0 a menos"
           " de 60); o primeiro está na " + whereFirst(tally, true) + ": " + trimmedNumberText(tally.first.value, plainRoutes) +
           ". Os polos foram calculados com os valores como estão.";
}

std::string unwritableNumberNotice(const FindingTally& tally, const std::string& dataFileName)
{
    // The sentence names the first record and counts the others: a count of 1 adds nothing, a
    // count of 3 adds "(e há mais 2 registros SIT assim)".
    const int more = tally.count - 1;
    return "Aviso: o número de sítio do registro SIT da linha " + std::to_string(tally.firstLine) + " de " +
           dataFileName + " não pode ser reescrito: seu texto de sete algarismos é lido de volta como outro número" +
           (more == 0 ? std::string()
                      : " (e há mais " + std::to_string(more) + (more == 1 ? " registro SIT assim)" : " registros SIT assim)")) +
           "; ao terminar (F) com resultados salvos, a reescrita vai parar nessa linha e os resultados ficarão em " +
           resultsStoreName + ". Use números de sítio de no máximo sete algarismos.";
}

} // namespace

std::vector<std::string> valueNotices(const ValueFindings& findings, const std::string& dataFileName, bool plainRoutes)
{
    // An empty list means that nothing was found. The tallies are not reset, so a second call
    // would give the same notices again.
    std::vector<std::string> notices;
    if (findings.unwritableNumber.count > 0)
        notices.push_back(unwritableNumberNotice(findings.unwritableNumber, dataFileName));
    if (findings.notPlain.count > 0)
        notices.push_back(notPlainNotice(findings.notPlain, dataFileName));
    if (findings.outOfRange.count > 0)
        notices.push_back(outOfRangeNotice(findings.outOfRange, dataFileName, plainRoutes));
    return notices;
}

} // namespace talvoren
