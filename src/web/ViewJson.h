#pragma once

#include "browser/BrowserSession.h"

#include <QJsonObject>

namespace tobrin::web {

// The page's data: a taking's view written out field by field. Texts go out
// as JSON strings; the page puts them in with textContent, never as markup.
QJsonObject toJson(const browser::TakingView& view);

// The body of a reply: {"message": ..., "view": ...}, each only when there is one.
QJsonObject replyJson(const browser::Reply& reply);

} // namespace tobrin::web
