// A fresh folder below /tmp for one test, removed with everything in it at
// the end.
#pragma once
#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

struct scratch_dir {
    std::string path;
    scratch_dir() {
        char pattern[] = "/tmp/ombrix-pack-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~scratch_dir() {
        std::string command = "rm -rf '" + path + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        DIR* dir = opendir(path.c_str());
        while (struct dirent* e = readdir(dir)) {
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) found.push_back(e->d_name);
        }
        closedir(dir);
        return found;
    }
};
