#include "core/appfolders.h"

namespace {
AppFolders g_folders;
}

const AppFolders &appFolders()
{
    return g_folders;
}

void setAppFolders(const AppFolders &folders)
{
    g_folders = folders;
}
