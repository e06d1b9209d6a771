// The command line of vantelo-render.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace {

using cli::CliOptions;

CliOptions parse(std::vector<const char *> args, std::string *error = nullptr)
{
    args.insert(args.begin(), "vantelo-render");
    CliOptions options;
    const std::string message = cli::parse_options(static_cast<int>(args.size()), args.data(), options);
    if (error)
        *error = message;
    return options;
}

TEST(CliOptions, ReadsEveryOption)
{
    std::string error;
    const CliOptions o = parse({"-o", "out.png", "--size", "320x200", "-q", "--wire", "a.ray", "--", "-b.ray"}, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.output, "out.png");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 200);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.mode, 1);
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.ray", "-b.ray"}));
    EXPECT_EQ(parse({"--output=x.png", "--clear", "a.ray"}).output, "x.png");
    EXPECT_EQ(parse({"--clear", "a.ray"}).mode, 2);
}

TEST(CliOptions, UsageErrors)
{
    const std::vector<std::vector<const char *>> cases = {
        {},
        {"-o"},
        {"-o", "", "a.ray"},
        {"--bogus", "a.ray"},
        {"--size", "0x10", "a.ray"},
        {"--size", "64", "a.ray"},
        {"--size", "16385x10", "a.ray"},
        {"--size", "10x-3", "a.ray"},
        {"--wire", "--clear", "a.ray"},
        {"--wire", "list.rat"},
        {"--quiet=1", "a.ray"},
    };
    for (const auto &args : cases) {
        std::string error;
        parse(args, &error);
        EXPECT_NE(error, "") << (args.empty() ? "(no arguments)" : args[0]);
    }
    std::string error;
    EXPECT_TRUE(parse({"--help"}, &error).help);
    EXPECT_EQ(error, "");
}

TEST(CliOptions, ScenesAreNumberedBeforeTheExtension)
{
    EXPECT_EQ(cli::scene_output_path("out.png", 1, false), "out.png");
    EXPECT_EQ(cli::scene_output_path("out.png", 2, true), "out-2.png");
    EXPECT_EQ(cli::scene_output_path("dir.v1/out", 3, true), "dir.v1/out-3");
    EXPECT_EQ(cli::scene_output_path(".png", 1, true), ".png-1");
    EXPECT_EQ(cli::scene_output_path("a/b.c.png", 10, true), "a/b.c-10.png");
}

} // namespace
