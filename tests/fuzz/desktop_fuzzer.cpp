// The desktop program's desktop file: each input is written to a file and read as the desktop.
// A desktop that reads is within the child limit and holds only known kinds and states; written
// back and read again it gives the same children.
#include "fuzz_support.h"

#include "shell/desktop_file.h"

#include <QString>

namespace {

bool same(const shell::DesktopChild &a, const shell::DesktopChild &b)
{
    return a.kind == b.kind && a.title == b.title && a.fileName == b.fileName && a.geometry == b.geometry &&
           a.state == b.state && a.errorText == b.errorText;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::make_scratch_directory("desktop");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QString::fromStdString(fuzzing::write_file(shell::DesktopFileName, data, size));
    QList<shell::DesktopChild> children;
    const shell::DesktopRead result = shell::readDesktop(path, children);
    FUZZ_CHECK(result != shell::DesktopRead::CannotOpen);
    if (result != shell::DesktopRead::Ok) {
        FUZZ_CHECK(children.isEmpty());
        return 0;
    }
    FUZZ_CHECK(children.size() <= 4096);
    for (const shell::DesktopChild &child : children) {
        FUZZ_CHECK(child.kind == shell::DesktopChild::Script || child.kind == shell::DesktopChild::ErrorList);
        FUZZ_CHECK(child.state <= 2);
    }

    const QString copy = path + ".copy";
    FUZZ_CHECK(shell::writeDesktop(copy, children));
    QList<shell::DesktopChild> again;
    FUZZ_CHECK(shell::readDesktop(copy, again) == shell::DesktopRead::Ok);
    FUZZ_CHECK(again.size() == children.size());
    for (qsizetype i = 0; i < children.size(); ++i)
        FUZZ_CHECK(same(again[i], children[i]));
    return 0;
}
