// Runs the Khronos glTF validator over one .gltf file and its external
// resources: node gltf_validate.js <validator install folder> <file>.
// Exit code 0 when the report holds no error and no warning, 1 otherwise, 2 on
// failure.
const fs = require('fs');
const path = require('path');
const validator = require(path.join(process.argv[2], 'node_modules', 'gltf-validator'));

const file = process.argv[3];
validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: file,
    externalResourceFunction: (uri) => new Promise((resolve, reject) => {
        fs.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri)),
                    (error, data) => (error ? reject(error.toString()) : resolve(new Uint8Array(data))));
    }),
}).then((report) => {
    console.log(JSON.stringify(report.issues, null, 1));
    process.exit(report.issues.numErrors > 0 || report.issues.numWarnings > 0 ? 1 : 0);
}).catch((error) => {
    console.error(String(error));
    process.exit(2);
});
