#pragma once

#include <QString>

// Answers the next file dialog as a user does: types the path into its file
// name field and takes it, until that dialog has gone (ten seconds at most).
void AnswerNextFileDialog(const QString& path);
