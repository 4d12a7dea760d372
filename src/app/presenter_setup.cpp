#include "app/presenter_setup.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/options.h"
#include "platform/file_errors.h"
#include "platform/headless_presenter.h"
#include "platform/key_script.h"
#include "platform/presenter.h"
#include "platform/presenter_choice.h"
#include "platform/window_layout.h"

namespace talvoren {

namespace {

std::string readKeyScriptText(const std::string& fileName)
{
    if (fileName.empty()) {
        std::ostringstream text;
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        stopOnFileError(errno, fileName);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<Presenter> headlessPresenter(const RunOptions& options)
{
    std::string name = options.keyScriptFile.empty() ? std::string("<stdin>") : options.keyScriptFile;
    KeyScript script = parseKeyScript(readKeyScriptText(options.keyScriptFile), name);
    return std::make_unique<HeadlessPresenter>(std::move(script));
}

} // namespace

std::unique_ptr<Presenter> presenterForRun(const RunOptions& options, const std::string& dataFileName,
                                           const std::vector<std::string>& notices)
{
    if (options.display == DisplayChoice::Headless)
        return headlessPresenter(options);
    // A window or the terminal, or a stop that says why neither can be had.
    return makePresenter(options.display, windowTitleFor(dataFileName), notices);
}

} // namespace talvoren
