#pragma once

#include <string>

// A fresh Ed25519 private key in PEM form, made for one test and thrown away;
// no key is ever kept in the repository.
std::string MakeThrowawayKeyPem();
