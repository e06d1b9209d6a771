/*
 * Turns a model reader's name, place number, file name and line into one bounded message and hands
 * it to RiErrorPrint; a null file name prints as nothing.
 */
#include "fotrel/frame.h"
#include "render/models/model_source.h"

#include <cstdio>

namespace fotrel {

void report_line_error(const char *reader, int place, const char *file_name, long line)
{
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%s(%d) :\t", reader, place);
    char text[1200];
    std::snprintf(text, sizeof text, "%sファイル%s(%ld)に誤りがある\n", prefix, file_name ? file_name : "", line);
    RiErrorPrint(0, 0, text);
}

} // namespace fotrel
