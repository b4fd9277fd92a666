/*
 * Finds the handset among the hidraw nodes with libudev, opens it and sizes its reports from its
 * descriptor. The device handed out owns the file descriptor and needs nothing more from udev.
 * Watch starts a thread that waits for udev events and calls the callback on that thread, so a
 * callback may itself call Watch or Unwatch. The mutex guards the thread handle and is never held
 * while a thread is joined.
 */
#include "tessaly/HidrawHandsetBackend.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tessaly/HidDescriptor.h"

namespace {

class THidrawDevice : public THandsetDevice {
public:
    THidrawDevice(int fd, std::string node, const THidReportLengths& lengths)
        : fd_(fd), node_(std::move(node)), lengths_(lengths) {}
    ~THidrawDevice() override { close(fd_); }

    size_t InputLength() const override { return lengths_.Input; }
    size_t OutputLength() const override { return lengths_.Output; }
    std::string Node() const override { return node_; }

    bool Write(const THidReport& report) override {
        // The kernel takes the report id byte first, 0 for a device that does not number its reports.
        const ssize_t written = write(fd_, report.data(), report.size());
        return written == static_cast<ssize_t>(report.size());
    }

    int Read(THidReport& report, int timeoutMs) override {
        pollfd waiting{fd_, POLLIN, 0};
        const int ready = poll(&waiting, 1, timeoutMs);
        if (ready < 0) return -1;
        if (ready == 0) return 0;
        // Checked before reading, because a node whose device is gone reports a hang-up here and
        // not a timeout.
        if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
        // Reports of a device without report ids come without the id byte: put a 0 in front.
        const size_t offset = lengths_.Numbered ? 0 : 1;
        // The input length already counts the id byte. With length 18 and no numbering the buffer
        // has 19 bytes, and a 17-byte payload read at offset 1 makes a report of 18.
        report.assign(lengths_.Input + offset, 0);
        const ssize_t got = read(fd_, report.data() + offset, report.size() - offset);
        if (got < 0) return -1;
        report.resize(offset + static_cast<size_t>(got));
        // A short report is padded with zeros, so a reader can index up to the input length
        // whatever arrived.
        if (report.size() < lengths_.Input) report.resize(lengths_.Input, 0);
        return got > 0 ? 1 : 0;
    }

private:
    const int fd_;
    const std::string node_;
    const THidReportLengths lengths_;
};

// "0003:000004B4:00000302": bus, vendor and product of the HID parent.
bool IdsMatch(udev_device* hidraw, uint16_t vendor, uint16_t product) {
    // The parent is borrowed from the hidraw device and goes with it, so it gets no unref of its
    // own.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    const char* id = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
    unsigned bus = 0, v = 0, p = 0;
    // The fields are compared as numbers, so leading zeros and letter case do not matter.
    return id && std::sscanf(id, "%x:%x:%x", &bus, &v, &p) == 3 && v == vendor && p == product;
}

// From the node's ioctls, else from the HID device's "report_descriptor" attribute in sysfs.
bool ReadDescriptor(int fd, udev_device* hidraw, std::vector<uint8_t>& descriptor) {
    int size = 0;
    // The size is checked against the limit because it becomes the length copied out of the fixed
    // array in the struct.
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        hidraw_report_descriptor raw{};
        // The kernel reads this field to know how many bytes to copy, so it is set before the
        // call.
        raw.size = static_cast<__u32>(size);
        if (ioctl(fd, HIDIOCGRDESC, &raw) == 0) {
            descriptor.assign(raw.value, raw.value + size);
            return true;
        }
    }
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    const char* syspath = hid ? udev_device_get_syspath(hid) : nullptr;
    if (!syspath) return false;
    std::ifstream file(std::string(syspath) + "/report_descriptor", std::ios::binary);
    descriptor.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (descriptor.size() > HID_MAX_DESCRIPTOR_SIZE) descriptor.resize(HID_MAX_DESCRIPTOR_SIZE);
    return !descriptor.empty();
}

}  // namespace

THidrawHandsetBackend::~THidrawHandsetBackend() {
    Unwatch();
    // Called from inside a change, Unwatch joins nothing: the threads parked earlier are joined here, and
    // the caller's own is let go.
    parked_.JoinAll();
}

std::unique_ptr<THandsetDevice> THidrawHandsetBackend::Find(uint16_t vendor, uint16_t product) {
    udev* context = udev_new();
    if (!context) return nullptr;
    std::unique_ptr<THandsetDevice> found;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        // Leaving before the next device is created means there is no reference left to drop.
        if (found) break;
        udev_device* hidraw = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!hidraw) continue;
        const char* node = udev_device_get_devnode(hidraw);
        if (node && IdsMatch(hidraw, vendor, product)) {
            const int fd = open(node, O_RDWR | O_CLOEXEC);
            std::vector<uint8_t> descriptor;
            if (fd >= 0 && ReadDescriptor(fd, hidraw, descriptor)) {
                const THidReportLengths lengths = ReportLengthsFromDescriptor(descriptor);
                // A length of 1 would be the id byte alone, and 0 means no report or one too long.
                // Such a node is closed and the search goes on, so another node with the same ids
                // can still be found.
                if (lengths.Input > 1 && lengths.Output > 1)
                    found = std::make_unique<THidrawDevice>(fd, node, lengths);
                else
                    close(fd);
            } else if (fd >= 0) {
                close(fd);
            }
        }
        udev_device_unref(hidraw);
    }
    // The found device keeps its own copy of the node path, so the udev objects can go before it
    // is returned.
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return found;
}

void THidrawHandsetBackend::Watch(TChange changed) {
    // Comes before the lock because Unwatch takes the same mutex, which is not recursive.
    Unwatch();
    std::lock_guard lock(mutex_);
    monitor_ = std::jthread([this, changed](std::stop_token stop) { Monitor(stop, changed); });
}

void THidrawHandsetBackend::Unwatch() {
    std::jthread monitor;
    {
        std::lock_guard lock(mutex_);
        // From inside a change the thread cannot join itself; it is parked and ends at its next look at the
        // stop flag.
        const bool fromInside = monitor_.get_id() == std::this_thread::get_id();
        monitor = parked_.Release(std::move(monitor_));
        if (fromInside) return;
    }
    // Joined with the mutex released: a callback still running may be waiting for it in Watch or
    // Unwatch, and joining under the lock would deadlock.
    parked_.JoinAll();
    if (monitor.joinable()) monitor.join();
}

void THidrawHandsetBackend::Monitor(std::stop_token stop, TChange changed) {
    udev* context = udev_new();
    // The "udev" source sends events after the udev daemon has handled them, so the node's
    // permissions are already set when an arrival is reported.
    udev_monitor* monitor = context ? udev_monitor_new_from_netlink(context, "udev") : nullptr;
    if (!monitor) {
        if (context) udev_unref(context);
        return;
    }
    // The filter is installed before receiving starts, so events of other subsystems do not reach
    // the loop.
    udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr);
    udev_monitor_enable_receiving(monitor);
    pollfd waiting{udev_monitor_get_fd(monitor), POLLIN, 0};
    while (!stop.stop_requested()) {
        // The 200 ms limit bounds how long a quiet monitor takes to notice a stop request.
        if (poll(&waiting, 1, 200) <= 0) continue;
        udev_device* device = udev_monitor_receive_device(monitor);
        if (!device) continue;
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        // The stop flag is looked at again because the request may have come during the wait, and
        // no new change should then be reported.
        if (action && node && !stop.stop_requested()) {
            if (std::strcmp(action, "add") == 0) changed(true, node);
            if (std::strcmp(action, "remove") == 0) changed(false, node);
        }
        udev_device_unref(device);
    }
    udev_monitor_unref(monitor);
    udev_unref(context);
}
