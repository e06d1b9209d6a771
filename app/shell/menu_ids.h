// The command ids of the frame's menus, accelerators and private commands.
#pragma once

namespace shell {

enum CommandId : int {
    // file
    CM_FILENEW = 24331,
    CM_FILEOPEN = 24332,
    CM_FILESAVE = 24333,
    CM_FILESAVEAS = 24334,
    CM_EXIT = 24340,
    // edit
    CM_EDITUNDO = 24325,
    CM_EDITCUT = 24320,
    CM_EDITCOPY = 24321,
    CM_EDITPASTE = 24322,
    CM_EDITDELETE = 24323,
    CM_EDITCLEAR = 24324,
    // search
    CM_EDITFIND = 24326,
    CM_EDITREPLACE = 24327,
    CM_EDITFINDNEXT = 24328,
    // run
    CM_RAYEXEC = 202,
    CM_WIREEXEC = 207,
    CM_CLEAREXEC = 208,
    CM_RESTART = 209,
    // window
    CM_TILECHILDREN = 24336,
    CM_CASCADECHILDREN = 24337,
    CM_ARRANGEICONS = 24335,
    CM_WINDOWHIDE = 203,
    CM_CLOSECHILDREN = 24338,
    // help
    CM_HELPINDEX = 301,
    CM_HELPHELP = 302,
    CM_HELPABOUT = 300,
    CM_SHAREHELP = 303,
    // commands without a menu item of their own
    CM_SAVESTATE = 200,
    CM_RESTORESTATE = 201,
    CM_ERRORNEXT = 204,
    CM_ERRORPREV = 205,
    CM_TOPIC = 206,
    // the editor's comforts
    CM_CLOSEWINDOW = 400,
    CM_GOTOLINE = 401,
    CM_FINDBAR = 402,
    CM_FINDPREVIOUS = 403,
    CM_RECENTFILES = 404, ///< the submenu of recent files
};

} // namespace shell
