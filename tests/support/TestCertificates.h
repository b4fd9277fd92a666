#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private CA and server certificates signed by it, made with the openssl command line for one test.
class TTestCertificates {
public:
    TTestCertificates();

    // False (see Error) when openssl failed.
    bool MakeCa();
    // A server certificate and key under name for these DNS names and IP addresses (subject alternative
    // names), signed by the CA.
    bool MakeServer(const QString& name, const QStringList& dnsNames, const QStringList& ipAddresses);

    QString CaFile() const { return dir.filePath("ca.crt"); }
    QString CertFile(const QString& name) const { return dir.filePath(name + ".crt"); }
    QString KeyFile(const QString& name) const { return dir.filePath(name + ".key"); }
    QString Error() const { return error; }

private:
    bool Run(const QStringList& arguments);

    QTemporaryDir dir;
    QString error;
};
