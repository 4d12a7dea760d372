// Which names stand for a guarded file: the same file under another name,
// through links, or a file not made yet in the same directory.

#include "platform/output_guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace talvoren {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFileBytes;

// Guards dados.dat, which exists, and nada.bak, which does not, then offers refuseGuardedOutput
// other spellings of both. The names in the first list must stop the run with status 2 and a
// message that quotes the name as it was given; those in the second must pass without a throw.
TEST(OutputGuard, EveryNameOfAGuardedFileIsRefusedAndOtherNamesAreNot)
{
    TempDir dir;
    writeFileBytes(dir / "dados.dat", "x");
    fs::create_directory(dir / "sub");
    fs::create_hard_link(dir / "dados.dat", dir / "sub/outro.dat");
    fs::create_symlink("../dados.dat", dir / "sub/atalho");
    // A link to a link, so both steps must be followed to reach dados.dat.
    fs::create_symlink("atalho", dir / "sub/atalho2");
    fs::create_symlink("nada.bak", dir / "pendente");
    // This link points to itself, so following it never reaches a file; the check must accept it
    // rather than throw.
    fs::create_symlink("laco", dir / "laco");

    GuardedFiles guarded;
    guardFile(guarded, (dir / "dados.dat").string(), "o arquivo de dados");
    guardFile(guarded, (dir / "nada.bak").string(), "a cópia de segurança"); // not made yet

    const std::string d = dir.path.string();
    for (const std::string& name : {d + "/dados.dat", d + "/sub/../dados.dat", d + "/sub/outro.dat",
                                    d + "/sub/atalho2", d + "/nada.bak", d + "/sub/../nada.bak", d + "/pendente"}) {
        SCOPED_TRACE(name);
        RunStop stop = testing::stopOf([&] { refuseGuardedOutput(guarded, name); });
        EXPECT_EQ(stop.exitStatus, 2);
        EXPECT_TRUE(stop.message.starts_with("Saída recusada: " + name + " é ")) << stop.message;
    }
    // The second name shares only its last part with a guarded file, and the last one lies in a
    // directory that does not exist.
    for (const std::string& name : {d + "/dados.csv", d + "/sub/nada.bak", d + "/laco", d + "/falta/dados.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(refuseGuardedOutput(guarded, name));
    }
}

} // namespace
} // namespace talvoren
