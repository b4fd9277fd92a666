// The print windows' readers of the agency server's replies: the receipt's rights and offices, the receipt
// data of a booking, the delivery slip and the car-rental slip filled from an order. Whatever comes back,
// each reads it in time and memory proportional to it, and every value it takes is a piece of the reply.
// Input: a selector byte, then the reply.
#include "fuzz/support/FuzzSupport.h"
#include "print/CarSlip.h"
#include "print/DeliverySlip.h"
#include "print/VoucherReplies.h"

namespace {

bool PieceOf(const QByteArray& value, const QByteArray& reply) {
    return value.isEmpty() || reply.contains(value);
}

void CheckRights(const QByteArray& reply) {
    const TVoucherRights rights = TVoucherRights::Read(reply);
    FUZZ_CHECK(rights.Offices.size() <= TVoucherRights::kMaxOffices, "the offices stay bounded");
    // An office needs a tag of its own in the reply: "<o_iataN></o_iataN>" at the least.
    FUZZ_CHECK(rights.Offices.size() <= reply.size() / 21 + 1, "no office without its tags");
    qsizetype total = 0;
    for (const TVoucherOffice& office : rights.Offices) {
        FUZZ_CHECK(
            PieceOf(office.Name, reply) && PieceOf(office.Issued, reply) && PieceOf(office.Iata, reply),
            "an office's texts are pieces of the reply");
        total += office.Name.size() + office.Issued.size() + office.Iata.size();
    }
    FUZZ_CHECK(total <= reply.size(), "the offices' texts never overlap");
}

void CheckData(const QByteArray& reply) {
    const TVoucherData data = TVoucherData::Read(reply);
    if (data.Kind != TVoucherData::TKind::Found) return;
    for (auto it = data.Lists.cbegin(); it != data.Lists.cend(); ++it) {
        FUZZ_CHECK(it->size() <= reply.size() + 1, "a list has no more elements than the reply has bytes");
        for (const QByteArray& element : *it)
            FUZZ_CHECK(PieceOf(element, reply), "a passenger's value is a piece of the reply");
    }
    for (const QByteArray& value : data.Edits)
        FUZZ_CHECK(PieceOf(value, reply), "an edit's value is a piece");
    FUZZ_CHECK(PieceOf(data.OfficeNo, reply), "the office is a piece of the reply");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray reply = FuzzBytes(data + 1, size - 1);
    const TMemoryWatch watch;
    switch (data[0] % 4) {
        case 0:
            CheckRights(reply);
            break;
        case 1:
            CheckData(reply);
            break;
        case 2: {
            TDeliverySlip slip(1 + data[0] / 4 % 8);
            slip.Fill(reply);
            for (const QByteArray& name : slip.ValueNames())
                if (name != "ed_big" && !name.startsWith("ed_total"))
                    FUZZ_CHECK(PieceOf(slip.Text(name), reply), "a slip's value is a piece of the reply");
            break;
        }
        default: {
            TCarSlip slip;
            slip.Fill(reply);
            break;
        }
    }
    watch.Check(size, 64, "print reply");
    return 0;
}
