// Gives the precompiled-header targets of TavrinBuild.cmake a translation unit of their own.
