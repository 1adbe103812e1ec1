// The library this file makes exists only to build the precompiled headers
// that the window tests share (see CMakeLists.txt); it holds no code.
