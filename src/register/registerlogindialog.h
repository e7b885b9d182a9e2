#pragma once
// Opening the register from a window: when the office's server asks for a
// password that neither ~/.pgpass nor PGPASSWORD gives, the user is asked
// for it. The password is kept in memory for this run of the program only.
#include <memory>
#include <optional>
#include <string>

#include "register/documentregister.h"
#include "register/registerlocation.h"
#include "widgets/windowside.h"

class QWidget;

// Opens the register at `location`. When the server wants a password, the
// one typed earlier in this run is tried, else the user is asked (again
// after a refused one). Fails with the register's message; a password
// prompt that the user cancels fails with the login's.
std::unique_ptr<reg::Register> OpenRegisterAsking(const reg::Location& location, QWidget* parent);

// The register configured in the settings file at `settingsPath`, opened as
// above.
std::unique_ptr<reg::Register> OpenRegisterFromWindow(const std::string& settingsPath, QWidget* parent);

// The serial number that the main window proposes for the agency code and
// year when an office server is the register configured at `settingsPath`
// and answers (with the password typed earlier, if any; it never asks): the
// next free one there. Nothing otherwise, and the settings file's proposal
// stands.
std::optional<std::string> ServerSerialProposal(const std::string& settingsPath, const std::string& agencyCodeUtf8,
                                                const std::string& yearUtf8);

// The serial number proposed after a run: the next free one in the
// register configured at `settingsPath`, a server or the data folder's file
// (never made for this); nothing when there is none or it does not answer.
std::optional<std::string> RegisterSerialProposal(const std::string& settingsPath, const std::string& agencyCodeUtf8,
                                                  const std::string& yearUtf8);
