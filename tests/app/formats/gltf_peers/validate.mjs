// The Khronos glTF validator on files: node validate.mjs NODE_MODULES FILE... prints each file's
// report as one line of JSON (its errors and the other issues) and exits 1 when any file has an error.
import fs from "fs";
import { createRequire } from "module";

const require = createRequire(`${process.argv[2]}/`);
const validator = require("gltf-validator");
let failed = false;
for (const file of process.argv.slice(3)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 100 });
    const issues = report.issues.messages.map(({ code, severity, message, pointer }) => ({ code, severity, message, pointer }));
    console.log(JSON.stringify({ file, errors: report.issues.numErrors, issues }));
    failed = failed || report.issues.numErrors > 0;
}
process.exit(failed ? 1 : 0);
