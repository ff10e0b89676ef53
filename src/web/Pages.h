#pragma once
#include "Exchange.h"

namespace cangshu::web {

// The pages of the readers' web catalogue, one function per path; each reads and writes only
// through the logic of the catalogue, reader and circulation subsystems.

void homePage(Exchange& x);
void searchPage(Exchange& x);
void itemPage(Exchange& x, const std::string& kind, const std::string& id);
void coverPicture(Exchange& x, httplib::Response& response, const std::string& kind,
                  const std::string& id);

void loginPage(Exchange& x);
void signIn(Exchange& x);
void signOut(Exchange& x);
void accountPage(Exchange& x);
void renew(Exchange& x);
void reserve(Exchange& x);
void cancelReservation(Exchange& x);
void askToReturn(Exchange& x);

} // namespace cangshu::web
