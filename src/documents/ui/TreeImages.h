// The image lists of the documents window's trees, drawn here: for each base colour letter a
// folder, a form with its fill-in template and a plain document, and the picture of the
// selected node; for the operative tree its own keys.
#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace ism {

// oleImagesList: "l_folder", "l_templat", "l_docum", ... "b_docum", "current".
QHash<QString, QIcon> template_images();
// oleImageUser: "vessel1", "image", "image2", "vessel", "sysfolder", "folder", "current".
QHash<QString, QIcon> operative_images();

}  // namespace ism
