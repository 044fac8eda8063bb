// Starting tlmp: the program in the given folder, directly with its argument
// vector (never through a shell), detached in a session of its own.
#include "model/external/tlmp_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "model/messages/model_messages.h"
#include "model/strings/string_buffer.h"

// Starts a separate program from a checked folder and turns failures into model errors.
// startLanguageProcessor builds the path and arguments, SpawnSetup prepares session and
// descriptors, and posix_spawn receives both along with this environment, which the child
// inherits.
extern char** environ;

namespace {

// Spawn attributes and file actions, released on every way out.
// Only what was initialised is destroyed.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    bool haveAttr = false, haveActions = false;
    bool ready = false;
    SpawnSetup()
    {
        haveAttr = posix_spawnattr_init(&attr) == 0;
        // Each flag is set only after its own init succeeded, and the destructor relies on this.
        haveActions = haveAttr && posix_spawn_file_actions_init(&actions) == 0;
        // The child performs the file actions in the order added: descriptor 1 must be open before
        // it is duplicated to 2, and closing from 3 upwards comes last.
        ready = haveActions && posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID) == 0 &&
                posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
                posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 &&
                posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    }
    ~SpawnSetup()
    {
        if (haveActions)
            posix_spawn_file_actions_destroy(&actions);
        if (haveAttr)
            posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

bool isFolder(const char* path)
{
    struct stat st;
    return path[0] != '\0' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int32_t startLanguageProcessor(const char* folder, const char* xmlFile)
{
    const char* dir = StringOrEmpty(folder);
    const char* xml = StringOrEmpty(xmlFile);
    externalFormatMessage("tlmp_path=%s\n", dir);
    externalFormatMessage("xml=%s\n", xml);
    if (!isFolder(dir))
        externalFormatError("tlmp_path \"%.1000s\" is not a folder", dir);

    std::string program = std::string(dir) + "/tlmp";
    std::string option = "-testxml", request = xml;
    // The array points into the strings above, which must live until posix_spawn returns.
    char* argv[] = {program.data(), option.data(), request.data(), nullptr};
    SpawnSetup setup;
    // The set-up routines report through their results, not errno.
    const int rc = setup.ready
                       ? posix_spawn(nullptr, program.c_str(), &setup.actions, &setup.attr, argv, environ)
                       : ENOMEM;
    // posix_spawn returns the error number itself, so rc and not errno is passed to strerror.
    if (rc != 0)
        externalFormatError("tlmp could not be started as \"%.1000s\": %s", program.c_str(),
                            std::strerror(rc));
    return 0;
}

int32_t tlmpCallNamed(const char* frameName, const char* xmlFile, const char* folder)
{
    ModelFunctionScope scope(frameName);
    // The parameters arrive with the file first, whereas the body takes the folder first.
    return startLanguageProcessor(folder, xmlFile);
}
