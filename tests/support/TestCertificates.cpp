#include "support/TestCertificates.h"

#include <QFile>
#include <QProcess>

TTestCertificates::TTestCertificates() = default;

bool TTestCertificates::Run(const QStringList& arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(dir.path());
    openssl.start("openssl", arguments);
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        error =
            "openssl " + arguments.join(' ') + ": " + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}

bool TTestCertificates::MakeCa() {
    return Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=QKClient Test CA",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"});
}

bool TTestCertificates::MakeServer(const QString& name, const QStringList& dnsNames,
                                   const QStringList& ipAddresses) {
    QStringList alternativeNames;
    for (const QString& dns : dnsNames) alternativeNames << "DNS:" + dns;
    for (const QString& ip : ipAddresses) alternativeNames << "IP:" + ip;
    QFile extensions(dir.filePath(name + ".ext"));
    if (!extensions.open(QIODevice::WriteOnly)) return false;
    extensions.write(("subjectAltName=" + alternativeNames.join(',') +
                      "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")
                         .toLatin1());
    extensions.close();
    const QString subject = "/CN=" + (dnsNames.isEmpty() ? ipAddresses.value(0) : dnsNames.first());
    return Run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                name + ".key", "-out", name + ".csr", "-subj", subject}) &&
           Run({"x509", "-req", "-in", name + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", name + ".crt", "-days", "2", "-extfile", name + ".ext"});
}
