#pragma once
#include <QString>

// Creates Database/ (the schema, the picture record with the program's own pictures and
// colours), Files/ (Font.ini with the initial fonts, the three information pages) and qakb.ini
// in dir; withSample adds a small sample knowledge base. Everything is made in a work folder
// beside the target and moved in at the end, the knowledge base last. Throws AppError when a
// knowledge base is there already (nothing is changed) or the folder cannot be written.
void createKnowledgeBase(const QString &dir, bool withSample);
