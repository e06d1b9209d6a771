// The entries of a batch file, read with the batch render's tokens and rules.
#include "batch_entries.h"

#include "script/batch_reader.h"
#include "script/run_control.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace cli {

namespace {

// The slash stays on the result, so a name can be appended directly: "jobs/a.rat" gives "jobs/",
// and a plain "a.rat" gives an empty string.
std::string directory_part(const std::string &name)
{
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string file_part(const std::string &name)
{
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

BatchEntries read_batch_entries(const std::string &path, std::size_t wanted)
{
    BatchEntries entries;
    struct stat info;
    // A failed stat is left for fopen below to report.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        entries.read_error = "not a regular file";
        return entries;
    }
    std::FILE *fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        entries.read_error = std::strerror(errno);
        return entries;
    }
    const std::string folder = directory_part(path);
    int line = 1;
    // The count is tested before the next token is read, so an error after the last wanted entry
    // goes unseen.
    while (wanted == 0 || entries.scripts.size() < wanted) {
        const script::BatchToken token = script::read_batch_token(fp, line);
        if (token.kind == script::BatchToken::End)
            break;
        if (token.kind == script::BatchToken::Number || token.too_long) {
            entries.error_line = token.line;
            break;
        }
        // Other words are skipped without an error.
        if (token.text != "<<")
            continue;
        const script::BatchToken name = script::read_batch_token(fp, line);
        if (name.kind != script::BatchToken::Word || name.too_long) {
            // When the file ends after "<<" there is no name to point at, so the line of the "<<"
            // is blamed.
            entries.error_line = name.kind == script::BatchToken::End ? token.line : name.line;
            break;
        }
        std::string script = name.text;
        // Only the file part is searched for a dot: "v1.2/room" becomes "v1.2/room.ray", while
        // "room.txt" is an error.
        if (file_part(script).find('.') != std::string::npos) {
            if (!script::has_ray_extension(script)) {
                entries.error_line = name.line;
                break;
            }
        } else {
            script += ".ray";
        }
        // front() needs a non-empty name, which holds here: the name has either kept its dot or
        // just gained ".ray".
        entries.scripts.push_back(script.front() == '/' ? script : folder + script);
    }
    // The stream's error flag has to be read before fclose. Entries found before the failure stay
    // in the list.
    if (std::ferror(fp))
        entries.read_error = "read error";
    std::fclose(fp);
    return entries;
}

std::string batch_error_text(const std::string &path, int line)
{
    return "ファイル" + path + "(" + std::to_string(line) + ")に誤りがある";
}

} // namespace cli
