/*
 * Builds up to three warnings, each on its own test, so one run can give all of them. The store is
 * read only when it is not empty, and a single walk over the data file answers both questions
 * about its bytes.
 */
#include "app/startup_notices.h"

#include <sstream>

#include "datafile/data_file_shape.h"
#include "results/results_store.h"

namespace talvoren {

std::vector<std::string> startupNotices(const std::string& dataFileName, const ResultsStore& store, bool plainRoutes)
{
    std::vector<std::string> notices;
    if (!isEmpty(store)) {
        // The count picks singular or plural throughout the sentence: 1 gives "resultado salvo", 3
        // gives "resultados salvos".
        std::size_t count = readStore(store, plainRoutes).results.size();
        std::ostringstream notice;
        notice << "Aviso: " << resultsStoreName << " já contém " << count
               << (count == 1 ? " resultado salvo" : " resultados salvos")
               << " por uma execução anterior que não chegou ao fim; ao terminar (F), "
               << (count == 1 ? "ele será gravado" : "eles serão gravados") << " em " << dataFileName
               << " só depois dos registros SIT com o número da sua chave; "
               << (count == 1 ? "se não houver nenhum, ele fica" : "os que não tiverem nenhum ficam") << " em "
               << resultsStoreName << ".";
        notices.push_back(notice.str());
    }
    // The whole walk is needed: the shorter one may stop once it has seen a CR and so miss a lone
    // LF or an end mark further on.
    const DataFileShape shape = shapeOfDataFile(dataFileName, ShapeWalk::Whole, plainRoutes);
    if (shape.lineEnds == LineEnds::Mixed) {
        std::ostringstream notice;
        notice << "Aviso: " << dataFileName << " mistura linhas terminadas com CR LF e linhas terminadas só com LF"
               << " (a primeira destas é a linha " << shape.firstLoneLineFeedLine
               << "); ele é lido como está, mas não será regravado: ao terminar com resultados salvos, o arquivo"
                  " fica como está e os resultados ficam em "
               << resultsStoreName << ". Deixe todos os fins de linha iguais para poder gravá-los.";
        notices.push_back(notice.str());
    }
    if (shape.keepsBytesAfterEndMark) {
        std::ostringstream notice;
        notice << "Aviso: os dados de " << dataFileName << " terminam na marca de fim (Ctrl-Z) da linha "
               << shape.endMarkLine
               << "; o resto do arquivo, depois dela, não é lido, mas é mantido como está quando o arquivo é"
                  " regravado.";
        notices.push_back(notice.str());
    }
    return notices;
}

} // namespace talvoren
