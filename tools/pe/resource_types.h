// The resource types a launcher image carries, written by the packer and
// reported by the inspector.
#pragma once

enum resource_type_id {
    resource_icon = 3,
    resource_rcdata = 10,
    resource_group_icon = 14,
    resource_version = 16,
    resource_manifest = 24,
};
