// Finding the files a project names: what stands in the way of a mapped path
// (a folder that cannot be entered or listed, a link to nothing, "." and ".."),
// a root walk that goes past what it cannot read or what vanishes under it,
// and Mac paths named after their last ':'.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "audit_expect.h"
#include "media_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vlm_media::Found;
using vlm_media::Placeholder;
using vlm_test::RunZvhost;

// A folder tree that user 65534 may read: the temporary folder is the test's own.
void OpenToOthers(const vlm_test::TempDir& dir) { chmod(dir.path().c_str(), 0755); }

// Folders closed by a test, opened again when it ends so that its temporary
// folder can be removed.
struct Reopen {
    std::vector<std::string> folders;
    ~Reopen() {
        for (const std::string& f : folders) chmod(f.c_str(), 0755);
    }
};

std::vector<vlm_media::NamedFile> Named(const std::vector<std::string>& paths) {
    std::vector<vlm_media::NamedFile> named;
    for (const std::string& p : paths) named.push_back({p});
    return named;
}

TEST(Lookup, ReasonsSayWhatStandsInTheWayOfAMappedPath) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    OpenToOthers(dir);
    std::string error;
    const std::string good = dir.Path("good.mp4");
    ASSERT_TRUE(vlm_test::MakeVideo(good, {320, 240, "24", 24, "1/1", "mpeg4"}, &error)) << error;
    const std::string video = vlm_test::ReadFileBytes(good);
    const std::string media = dir.Path("media");
    fs::create_directories(media + "/sub");
    fs::create_directories(media + "/locked");
    fs::create_directories(media + "/listless");
    dir.Write("media/locked/clip.avi", video);
    dir.Write("media/listless/Clip.AVI", video);
    dir.Write("media/sub/ok.avi", video);
    dir.Write("media/top.avi", video);
    dir.Write("outside.avi", video);  // beside the mapped folder, not in it
    fs::create_symlink(media + "/none.avi", media + "/dangling.avi");
    // Nobody may enter the one, nobody may list the other (root may, which is
    // why zvhost runs without root's rights); opened again for the clean-up.
    chmod((media + "/locked").c_str(), 0);
    chmod((media + "/listless").c_str(), 0111);
    const Reopen reopen{{media + "/locked", media + "/listless"}};

    struct Case {
        const char* path;
        const char* reason;  // null: found
        const char* detail;  // part of the detail, or the file found
    } const cases[] = {
        {"C:\\Media\\locked\\clip.avi", "unreadable", "cannot be entered: Permission denied"},
        {"C:\\Media\\listless\\clip.avi", "unreadable", "cannot be listed"},
        {"C:\\Media\\listless\\Clip.AVI", nullptr, "listless/Clip.AVI"},
        {"C:\\Media\\dangling.avi", "absent", "a link whose target does not exist"},
        {"C:\\Media\\.\\sub\\ok.avi", nullptr, "sub/ok.avi"},
        {"C:\\Media\\sub\\..\\top.avi", nullptr, "top.avi"},
        // ".." never climbs above the drive, nor out of the mapped folder.
        {"C:\\..\\..\\Media\\top.avi", nullptr, "top.avi"},
        {"C:\\Media\\..\\outside.avi", "absent", "no map rule applies"},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) paths.push_back(c.path);
    const std::string project = dir.Write("p.vlj", vlm_media::ProjectNaming(Named(paths)));
    std::string why_not;
    const auto run = vlm_test::RunZvhostUnprivileged(
        {"import", "--json", "--map", "C:\\Media=" + media, project}, &why_not);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_CLEAN_AUDIT(run.json);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.reason == nullptr) {
            const json* f = Found(run.json, c.path);
            ASSERT_NE(f, nullptr) << run.json["report"].dump(2);
            EXPECT_EQ((*f)["file"], media + "/" + c.detail);
            continue;
        }
        const json* p = Placeholder(run.json, c.path);
        ASSERT_NE(p, nullptr) << run.json["report"].dump(2);
        EXPECT_EQ((*p)["reason"], c.reason) << p->dump();
        EXPECT_NE((*p)["detail"].get<std::string>().find(c.detail), std::string::npos)
            << (*p)["detail"];
    }
    EXPECT_TRUE((*Placeholder(run.json, "C:\\Media\\..\\outside.avi"))["mapped"].is_null());
}

TEST(Lookup, ARootWalkGoesPastWhatItCannotReadAndSaysWhereItDidNotLook) {
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    OpenToOthers(dir);
    const std::string root = dir.Path("root");
    fs::create_directories(root + "/a");
    fs::create_directories(root + "/b");
    fs::create_directories(root + "/c/d");
    // Empty files: found, never probed, the placeholder says "empty" and where.
    dir.Write("root/a/x.avi", "");
    dir.Write("root/b/ok.avi", "");
    dir.Write("root/c/d/ok2.avi", "");
    chmod((root + "/a").c_str(), 0);
    const Reopen reopen{{root + "/a"}};
    // Beyond the walk's depth limit of 64 folders.
    std::string deep = root;
    for (int i = 0; i < 70; ++i) deep += "/d";
    fs::create_directories(deep);
    dir.Write(deep.substr(dir.path().size() + 1) + "/deep.avi", "");

    const std::string project = dir.Write(
        "p.vlj",
        vlm_media::ProjectNaming(Named({"C:\\Elsewhere\\ok.avi", "C:\\Elsewhere\\ok2.avi",
                                        "C:\\Elsewhere\\x.avi", "C:\\Elsewhere\\deep.avi"})));
    std::string why_not;
    const auto run = vlm_test::RunZvhostUnprivileged(
        {"import", "--json", "--media-root", root, project}, &why_not);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_CLEAN_AUDIT(run.json);
    const json& report = run.json["report"];
    EXPECT_EQ(report["counts"]["skipped_in_roots"], 1) << report["counts"];
    for (const auto& [name, file] :
         {std::pair<std::string, std::string>{"ok", "b/ok.avi"}, {"ok2", "c/d/ok2.avi"}}) {
        const json* p = Placeholder(run.json, "C:\\Elsewhere\\" + name + ".avi");
        ASSERT_NE(p, nullptr) << report.dump(2);
        EXPECT_EQ((*p)["reason"], "empty");
        EXPECT_EQ((*p)["file"], root + "/" + file);
    }
    const json* x = Placeholder(run.json, "C:\\Elsewhere\\x.avi");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ((*x)["reason"], "absent");
    EXPECT_NE((*x)["detail"].get<std::string>().find("1 entry under the roots could not be read"),
              std::string::npos)
        << (*x)["detail"];
    const json* d = Placeholder(run.json, "C:\\Elsewhere\\deep.avi");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ((*d)["reason"], "absent");
    EXPECT_NE((*d)["detail"].get<std::string>().find("below that depth limit"), std::string::npos)
        << (*d)["detail"];

    // The readable view says it too.
    const auto readable =
        vlm_test::RunZvhostUnprivileged({"import", "--media-root", root, project}, &why_not);
    EXPECT_NE(readable.out.find("skipped 1 entry under the media roots"), std::string::npos)
        << readable.out;
}

// Others work on a shared drive while it is walked: folders appear and go.
// Every file that stays there is found, run after run.
TEST(Lookup, ARootThatChangesWhileIndexedStillYieldsEveryFileThatStays) {
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    const std::string root = dir.Path("root");
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        const std::string folder = root + "/keep" + std::to_string(i);
        fs::create_directories(folder);
        dir.Write("root/keep" + std::to_string(i) + "/f" + std::to_string(i) + ".avi", "");
        paths.push_back("C:\\Gone\\f" + std::to_string(i) + ".avi");
    }
    const std::string project = dir.Write("p.vlj", vlm_media::ProjectNaming(Named(paths)));
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        for (unsigned n = 0; !stop; ++n) {
            std::error_code ec;
            const std::string folder = root + "/churn" + std::to_string(n % 64);
            if (n % 128 < 64) {
                fs::create_directories(folder + "/a/b", ec);
                std::FILE* f = std::fopen((folder + "/a/x.avi").c_str(), "wb");
                if (f != nullptr) std::fclose(f);
            } else {
                fs::remove_all(folder, ec);
            }
        }
    });
    for (int run_number = 0; run_number < 10; ++run_number) {
        const auto run = RunZvhost({"import", "--json", "--media-root", root, project});
        ASSERT_TRUE(run.json.is_object()) << run.err;
        for (int i = 0; i < 8; ++i) {
            const json* p = Placeholder(run.json, paths[static_cast<size_t>(i)]);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ((*p)["reason"], "empty") << "run " << run_number << ": " << p->dump();
        }
    }
    stop = true;
    churn.join();
}

// A Mac path names its item after its last ':' (a '/' there is part of the
// name); the manifest is enough, so the Windows build is held to it too.
TEST(Lookup, MacPathsNameTheirItemsAfterTheLastColon) {
    vlm_test::TempDir dir;
    const std::string project = dir.Write(
        "mac.vlj",
        vlm_media::ProjectNaming({{"NTSC Interview.avi", false, 60, "Macintosh HD:Media:cam:"},
                                  {"A/B roll.mov", false, 60, "Disk:Media:"},
                                  {"Gone.avi", false, 60, "Disk:Media:"}},
                                 "PMAC"));
    const json manifest = {{"media",
                            {{{"path", "Macintosh HD:Media:cam:NTSC Interview.avi"},
                              {"width", 720},
                              {"height", 480},
                              {"pixel_aspect", {10, 11}},
                              {"duration", {60, 30}},
                              {"flags", 0}},
                             {{"path", "Disk:Media:A/B roll.mov"},
                              {"width", 720},
                              {"height", 480},
                              {"pixel_aspect", {1, 1}},
                              {"duration", {60, 30}},
                              {"flags", 0}}}}};
    const auto run =
        RunZvhost({"import", "--json", "--media", dir.WriteJson("media.json", manifest), project});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_CLEAN_AUDIT(run.json);
    std::map<std::string, std::string> kinds;  // name -> kind
    for (const json& item : run.json["items"]) kinds[item["name"]] = item["kind"];
    EXPECT_EQ(kinds["NTSC Interview.avi"], "footage") << run.json["items"].dump();
    EXPECT_EQ(kinds["A/B roll.mov"], "footage") << run.json["items"].dump();
    EXPECT_EQ(kinds["Gone.avi"], "placeholder") << run.json["items"].dump();
    const json* ntsc = Found(run.json, "Macintosh HD:Media:cam:NTSC Interview.avi");
    ASSERT_NE(ntsc, nullptr) << run.json["report"].dump(2);
    EXPECT_EQ((*ntsc)["name"], "NTSC Interview.avi");
}

}  // namespace

namespace {

// Several names that differ in letter case only: the first in byte order is
// taken, whatever order the folder lists them in, for the file itself and
// for a folder on the way.
TEST(Lookup, OfNamesThatDifferInCaseTheFirstInByteOrderIsTaken) {
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    const std::string media = dir.Path("media");
    fs::create_directory(media);
    // Made in an order unlike byte order; each holds its own name.
    for (const char* name : {"clip.AVI", "Clip.avi", "cLip.avi", "CLIP.avi", "clIP.avi"})
        dir.Write(std::string("media/") + name, std::string("x ") + name);
    for (const char* folder : {"sub", "SUB", "Sub"}) {
        fs::create_directories(media + "/" + folder);
        dir.Write(std::string("media/") + folder + "/take.avi", std::string("x ") + folder);
    }
    const std::string project = dir.Write(
        "p.vlj",
        vlm_media::ProjectNaming(Named({"C:\\Media\\clip.avi", "C:\\Media\\sUb\\take.avi"})));
    const auto run = RunZvhost({"import", "--json", "--map", "C:\\Media=" + media, project});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    // Not media files: each is found and then not probed, with its entry named.
    for (const auto& [path, file] :
         {std::pair<std::string, std::string>{"C:\\Media\\clip.avi", "CLIP.avi"},
          {"C:\\Media\\sUb\\take.avi", "SUB/take.avi"}}) {
        SCOPED_TRACE(path);
        const json* f = Found(run.json, path);
        const json* p = f != nullptr ? f : Placeholder(run.json, path);
        ASSERT_NE(p, nullptr) << run.json["report"].dump(2);
        EXPECT_EQ((*p)["file"], media + "/" + file) << p->dump();
    }
}

// The walk of a root never follows a link to a folder: a link to one outside
// the root (or above it, which would loop) leaves what lies there unfound.
TEST(Lookup, ARootWalkDoesNotFollowALinkToAFolderOutsideIt) {
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    fs::create_directories(dir.Path("root/inside"));
    fs::create_directories(dir.Path("outside"));
    dir.Write("outside/away.avi", "");
    dir.Write("root/inside/near.avi", "");
    fs::create_directory_symlink("../outside", dir.Path("root/elsewhere"));
    fs::create_directory_symlink("..", dir.Path("root/inside/up"));
    const std::string project =
        dir.Write("p.vlj", vlm_media::ProjectNaming(Named({"C:\\X\\away.avi", "C:\\X\\near.avi"})));
    const auto run = RunZvhost({"import", "--json", "--media-root", dir.Path("root"), project});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    const json* away = Placeholder(run.json, "C:\\X\\away.avi");
    ASSERT_NE(away, nullptr) << run.json["report"].dump(2);
    EXPECT_EQ((*away)["reason"], "absent") << away->dump();
    EXPECT_FALSE(away->contains("file")) << away->dump();
    const json* near = Placeholder(run.json, "C:\\X\\near.avi");
    ASSERT_NE(near, nullptr);
    EXPECT_EQ((*near)["reason"], "empty");  // found, by the walk, once
    EXPECT_EQ((*near)["file"], dir.Path("root/inside/near.avi"));
}

}  // namespace

// Relinking help: a file shorter than what its clips need is a warning, and
// where several files match one path (names that differ in letter case,
// files of one name under two roots) the report names the one chosen and the
// others, in the document and in the report printed alone.
TEST(Lookup, ShortFilesAndSeveralMatchesAreWarnedOf) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    std::string error;
    vlm_test::VideoShape second;  // one second: what each clip of the project needs
    second.width = 64;
    second.height = 48;
    vlm_test::VideoShape half = second;
    half.frames = 15;
    const std::string media = dir.Path("media");
    for (const char* folder : {"mapped", "one/deep", "two"})
        fs::create_directories(media + "/" + folder);
    ASSERT_TRUE(vlm_test::MakeVideo(media + "/mapped/short.avi", half, &error)) << error;
    ASSERT_TRUE(vlm_test::MakeVideo(media + "/mapped/fine.avi", second, &error)) << error;
    const std::string video = vlm_test::ReadFileBytes(media + "/mapped/fine.avi");
    dir.Write("media/mapped/twice.avi", video);
    dir.Write("media/mapped/TWICE.avi", video);
    dir.Write("media/mapped/Twice.AVI", video);
    dir.Write("media/one/deep/spread.avi", video);
    dir.Write("media/two/spread.avi", video);
    const std::string project = dir.Write(
        "p.vlj",
        vlm_media::ProjectNaming(Named({"C:\\Shoot\\short.avi", "C:\\Shoot\\fine.avi",
                                        "C:\\Shoot\\twice.avi", "E:\\Elsewhere\\spread.avi"})));
    const std::vector<std::string> args = {
        "import",       "--map",        "C:\\Shoot=" + media + "/mapped",
        "--media-root", media + "/one", "--media-root",
        media + "/two", project};
    std::vector<std::string> with_json = args;
    with_json.insert(with_json.begin() + 1, "--json");
    const auto run = RunZvhost(with_json);
    ASSERT_TRUE(run.json.is_object()) << run.out << run.err;
    const json& report = run.json["report"];
    EXPECT_EQ(report["placeholders"], json::array());

    const json* fine = Found(run.json, "C:\\Shoot\\fine.avi");
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ((*fine)["others"], json::array());
    EXPECT_EQ((*fine)["name_form"], "utf8");
    const json* twice = Found(run.json, "C:\\Shoot\\twice.avi");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ((*twice)["file"], media + "/mapped/twice.avi");  // the exact name first
    EXPECT_EQ((*twice)["others"], json({media + "/mapped/TWICE.avi", media + "/mapped/Twice.AVI"}));
    const json* spread = Found(run.json, "E:\\Elsewhere\\spread.avi");
    ASSERT_NE(spread, nullptr);
    EXPECT_EQ((*spread)["file"], media + "/one/deep/spread.avi");  // the first root
    EXPECT_EQ((*spread)["others"], json({media + "/two/spread.avi"}));

    struct Expected {
        std::string path, warning, detail;
    };
    const std::vector<Expected> expected = {
        {"C:\\Shoot\\short.avi", "short", "the file is 0.500 s, clips need up to 1.000 s"},
        {"C:\\Shoot\\twice.avi", "several",
         "3 files match the path: chose " + media + "/mapped/twice.avi, not " + media +
             "/mapped/TWICE.avi, " + media + "/mapped/Twice.AVI"},
        {"E:\\Elsewhere\\spread.avi", "several",
         "2 files match the path: chose " + media + "/one/deep/spread.avi, not " + media +
             "/two/spread.avi"},
    };
    ASSERT_EQ(report["warnings"].size(), expected.size()) << report["warnings"].dump(1);
    std::vector<std::string> report_only = args;
    report_only.insert(report_only.begin() + 1, "--report-only");
    const auto printed = RunZvhost(report_only);
    EXPECT_EQ(printed.exit_code, 0) << printed.err;
    EXPECT_NE(printed.out.find("  3 warnings:\n"), std::string::npos) << printed.out;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        const json& w = report["warnings"][i];
        EXPECT_EQ(w["path"], expected[i].path);
        EXPECT_EQ(w["warning"], expected[i].warning);
        EXPECT_EQ(w["detail"], expected[i].detail);
        const std::string line = "    [" + std::to_string(w["item"].get<int>()) + "] " +
                                 expected[i].path + ": " + expected[i].warning + ": " +
                                 expected[i].detail + "\n";
        EXPECT_NE(printed.out.find(line), std::string::npos) << line << " in\n" << printed.out;
    }
}

namespace {

// A folder's name is bytes: one in Latin-1 (no UTF-8) is searched as it is,
// given to --map or to --media-root, and the file under it found.
TEST(Lookup, FoldersWhoseNamesAreNotUtf8AreSearchedAsTheyAre) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    std::string error;
    const std::string media = dir.Path(
        "m\xE9"
        "dia");
    fs::create_directories(media);
    ASSERT_TRUE(
        vlm_test::MakeVideo(media + "/clip.avi", {320, 240, "24", 24, "1/1", "mpeg4"}, &error))
        << error;
    const std::string project =
        dir.Write("p.vlj", vlm_media::ProjectNaming(Named({"C:\\Media\\clip.avi"})));
    for (const std::vector<std::string>& how :
         {std::vector<std::string>{"--map", "C:\\Media=" + media},
          std::vector<std::string>{"--media-root", media}}) {
        SCOPED_TRACE(how[0]);
        std::vector<std::string> args = {"import", "--json"};
        args.insert(args.end(), how.begin(), how.end());
        args.push_back(project);
        const auto run = RunZvhost(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(Found(run.json, "C:\\Media\\clip.avi"), nullptr) << run.json["report"].dump(2);
    }
    // The path the project's paths are compared with is text: one that is no
    // UTF-8 is refused by name.
    const auto bad = RunZvhost({"import", "--map",
                                "C:\\M\xE9"
                                "dia=" +
                                    media,
                                project});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("is not UTF-8 text"), std::string::npos) << bad.err;
}

}  // namespace
