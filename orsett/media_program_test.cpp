// orsett --media on a real folder: the fixtures' recording and its copies, beside an exact twin.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

struct Output {
  int exitCode = -1;
  std::string out;
};

// The program from folder, standard error left out (it names no file here).
Output RunOrsettIn(const std::string& folder, const std::string& arguments) {
  Output output;
  std::string command = "cd '" + folder + "' && " ORSETT_CLI " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.out.append(buffer, count);
  int status = pclose(pipe);
  output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

class MediaFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orsett-media-XXXXXX";
    root_ = mkdtemp(pattern);
    std::string fixtures = ORSETT_MEDIA_FIXTURES;
    // The recordings in one folder, a byte-for-byte twin of the yamdi copy in another, and a
    // second name of the flvmeta copy (a hard link), which counts once.
    std::string script = "mkdir -p '" + root_ + "/rec' '" + root_ + "/backup' && cp '" + fixtures +
                         "'/*.flv '" + root_ + "/rec/' && cp '" + fixtures + "/rec_yamdi.flv' '" +
                         root_ + "/backup/rec_yamdi.flv' && printf notes > '" + root_ +
                         "/rec/notes.txt' && ln '" + root_ + "/rec/rec_flvmeta.flv' '" + root_ +
                         "/rec/zz hard link.flv'";
    ASSERT_EQ(std::system(script.c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  std::string root_;
};

TEST_F(MediaFolder, WithoutMediaTheReportStaysAsItWas) {
  Output plain = RunOrsettIn(root_, "-r .");
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, "./backup/rec_yamdi.flv\n./rec/rec_yamdi.flv\n");
  EXPECT_EQ(RunOrsettIn(root_, "-r --json .").out,
            "{\"groups\":[[\"./backup/rec_yamdi.flv\",\"./rec/rec_yamdi.flv\"]],\"incomplete\":[],"
            "\"unreadable\":[]}\n");
}

TEST_F(MediaFolder, MediaGroupsFollowTheExactOnes) {
  Output media = RunOrsettIn(root_, "-r --media .");
  EXPECT_EQ(media.exitCode, 0);
  // The exact twin stands for its group through its first path.
  EXPECT_EQ(media.out,
            "./backup/rec_yamdi.flv\n./rec/rec_yamdi.flv\n"
            "\n# same recording, other metadata\n"
            "./backup/rec_yamdi.flv\tkeyframe index\n"
            "./rec/rec.flv\n"
            "./rec/rec_cue_point.flv\tkeyframe index\n"
            "./rec/rec_flvmeta.flv\tkeyframe index\n"
            "./rec/rec_pellam.flv\tkeyframe index\n"
            "\n# incomplete copies\n"
            "./rec/first_half.flv\t./backup/rec_yamdi.flv\n");
  Output json = RunOrsettIn(root_, "-r --media --json rec");
  EXPECT_EQ(json.out,
            "{\"groups\":[{\"kind\":\"media\",\"paths\":[\"rec/rec.flv\",\"rec/rec_cue_point.flv\","
            "\"rec/rec_flvmeta.flv\",\"rec/rec_pellam.flv\",\"rec/rec_yamdi.flv\"],"
            "\"keyframe_index\":[\"rec/rec_cue_point.flv\",\"rec/rec_flvmeta.flv\","
            "\"rec/rec_pellam.flv\",\"rec/rec_yamdi.flv\"]}],"
            "\"incomplete\":[{\"kind\":\"media\",\"path\":\"rec/first_half.flv\",\"complete\":"
            "\"rec/rec.flv\"}],\"unreadable\":[]}\n");
  Output summary = RunOrsettIn(root_, "-r --media -m .");
  EXPECT_EQ(summary.out.substr(0, summary.out.find("bytes to gain")),
            "groups 1\nfiles 2\nmedia groups 1\nfiles in media groups 5\nincomplete copies 1\n");
}

}  // namespace
