#pragma once

#include <QByteArray>
#include <QString>

// The update service signs each package it serves with Ed25519 over this
// text: "kelvarn-update-package\n" + product id + "\n" + version + "\n" +
// the package's SHA-256 as lower-case hex + "\n". The reply carries the
// signature as base64 ("fullSign"); the program holds the public key its
// build was made with.
QByteArray PackageStatement(const QString& productId, const QString& version, const QByteArray& sha256Hex);

// Empty when the package file carries a good signature of the product's
// version under the built-in update key (or under publicKeyPem when that is
// given); else why it is refused.
QString PackageSignatureProblem(const QString& packagePath, const QString& productId, const QString& version,
                                const QString& signatureBase64, const QByteArray& publicKeyPem = {});

// The update key the program was built with, as PEM text.
QByteArray BuiltInUpdateKey();
