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
        // tiles, merges and batch entries
        {"--tile", "0/4", "a.ray"},                           // no -o for the tile
        {"--tile", "4/4", "-o", "t.png", "a.ray"},            // no tile 4 of 4
        {"--tile", "1", "-o", "t.png", "a.ray"},              // not I/N
        {"--tile", "0/0", "-o", "t.png", "a.ray"},            // no tiles
        {"--tile", "0/65537", "-o", "t.png", "a.ray"},        // too many
        {"--tile", "-1/4", "-o", "t.png", "a.ray"},           // signed
        {"--tile", "0/4", "-o", "t.png", "--exact", "a.ray"}, // tiles need the threaded stepping
        {"--tile", "0/4", "-o", "t.png", "--wire", "a.ray"},  // a wire frame is drawn whole
        {"--tile", "0/4", "-o", "t.png", "a.ray", "b.ray"},   // one scene
        {"--tile", "0/4", "-o", "t.png", "list.rat"},         // a batch only with --entry
        {"--merge", "whole.png"},                             // no tiles
        {"--merge", "whole.jpg", "t.png"},                    // not a PNG name
        {"--merge", "whole.png", "-o", "x.png", "t.png"},     // merging renders nothing
        {"--merge", "whole.png", "--tile", "0/2", "t.png"},
        {"--entry", "1", "a.ray"},              // a script has no entries
        {"--entry", "x", "list.rat"},           // not a number
        {"--entry", "1", "a.rat", "b.rat"},     // one batch
        {"--list", "a.ray"},                    // a script has no entries
        {"--list", "-o", "x.png", "list.rat"},  // listing renders nothing
        {"--list", "--entry", "0", "list.rat"}, // nor does it pick one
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

TEST(CliOptions, ReadsTilesMergesAndEntries)
{
    std::string error;
    CliOptions o = parse({"--tile", "3/16", "-o", "t.png", "--entry", "2", "list.rat"}, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.tile.index, 3);
    EXPECT_EQ(o.tile.count, 16);
    EXPECT_EQ(o.entry, 2);
    o = parse({"--merge=whole.png", "a.png", "b.png"}, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.merge, "whole.png");
    EXPECT_EQ(o.files, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_TRUE(parse({"--list", "list.rat"}, &error).list);
    EXPECT_EQ(error, "");
    // --clear renders too, so its tiles can be taken.
    EXPECT_EQ(parse({"--clear", "--tile", "0/2", "-o", "t.png", "a.ray"}, &error).mode, 2);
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
