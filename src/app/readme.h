#pragma once
// The user's guide, readme.txt, as the Help menu finds and opens it.

#include <QString>

namespace zq::app {

// Where readme.txt is for a program in programDir: beside the program when
// it is there (a build tree, a folder unpacked on Windows), otherwise the
// installed copy in ../share/doc/<package>/ relative to the program. Empty
// when neither exists. No absolute path is built in, so the program finds
// its guide wherever the whole tree was installed.
QString FindReadme(const QString& programDir);

// Opens readme.txt with the desktop's default program for text, started in
// programDir as its working directory, and returns at once (the opened
// program is not waited for). Does nothing when there is no readme. True
// when an opener was started; whether the file really opened is the
// desktop's business and nothing of it is reported to the user.
bool OpenReadme(const QString& programDir);

}  // namespace zq::app
